# Drives a program in a detached tmux session of its own server, sized like a real terminal.
# Source it, then: start_app COMMAND..., send KEYS..., wait_for TEXT, screen, stop_app.
# Each test uses its own socket, so tests never see each other's sessions.
socket="kinfold-test-$$"
failures=0
tmux_() { tmux -L "$socket" "$@"; }

start_app() {  # start_app COMMAND... (run in the current directory)
  tmux_ new-session -d -s keeper "sleep 3600"
  tmux_ new-session -d -s app -x 80 -y 25 -e TERM=tmux-256color -e LANG=C.UTF-8 \
    "$(printf '%q ' "$@"); echo EXIT=\$?; sleep 600"
}

stop_app() { tmux_ kill-server 2>/dev/null; }
trap stop_app EXIT

enter_work_dir() {  # a fresh, empty current directory, removed (with the tmux server) at the end
  work=$(mktemp -d)
  trap 'stop_app; rm -rf "$work"' EXIT
  cd "$work" || exit 1
}

screen() { tmux_ capture-pane -p -t app; }
send() { tmux_ send-keys -t app "$@"; }

wait_for() {  # wait_for TEXT [SECONDS]: true once the screen shows TEXT
  local deadline=$((SECONDS + ${2:-10}))
  while ((SECONDS < deadline)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  return 1
}

expect_screen() {  # expect_screen NAME TEXT: the screen shows TEXT (waiting for it)
  if ! wait_for "$2"; then
    printf 'FAIL %s: the screen never showed %q\n--- screen\n%s\n' "$1" "$2" "$(screen)"
    failures=$((failures + 1))
  fi
}

wait_gone() {  # wait_gone TEXT: wait (up to 10 s) until the screen no longer shows TEXT
  local deadline=$((SECONDS + 10))
  while ((SECONDS < deadline)); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  return 1
}

expect_gone() {  # expect_gone NAME TEXT: the screen no longer shows TEXT (waiting for that)
  if ! wait_gone "$2"; then
    printf 'FAIL %s: the screen still shows %q\n--- screen\n%s\n' "$1" "$2" "$(screen)"
    failures=$((failures + 1))
  fi
}

check() {  # check NAME EXPECTED ACTUAL
  [ "$2" == "$3" ] || { printf 'FAIL %s\n--- expected\n%s\n--- actual\n%s\n' "$1" "$2" "$3"; failures=$((failures + 1)); }
}

finish() {  # finish NAME
  if [ $failures -ne 0 ]; then exit 1; fi
  echo "$1: all checks passed"
}

expect_running() {  # expect_running NAME: the program has not ended (its status line is there)
  if screen | grep -q '^EXIT=' || ! screen | grep -qF 'F1 Help'; then
    printf 'FAIL %s: the program is no longer running\n--- screen\n%s\n' "$1" "$(screen)"
    failures=$((failures + 1))
  fi
}

settle() {  # settle: wait (up to 60 s) until the screen stands still and no progress window is up
  local deadline=$((SECONDS + 60)) before after
  while ((SECONDS < deadline)); do
    before=$(screen | tail -n +2)
    sleep 0.3
    after=$(screen | tail -n +2)
    if [ "$before" == "$after" ] && ! grep -qE 'GEDCOM To DataBase|Searching For A Match' <<<"$after"; then return 0; fi
  done
  return 1
}

app_pid() {  # the program's process id (the child of the pane's shell)
  pgrep -P "$(tmux_ display -p -t app '#{pane_pid}')" | head -n 1
}

open_files_named() {  # open_files_named PATTERN: how many of the program's open files match
  local pid count=0 target
  pid=$(app_pid)
  for fd in /proc/"$pid"/fd/*; do
    target=$(readlink "$fd" 2>/dev/null) || continue
    [[ $target =~ $1 ]] && count=$((count + 1))
  done
  echo "$count"
}

without_date() {  # without_date REPORT: the report without its date line (the day may change)
  grep -avE '^ +[0-9]{1,2} [A-Z]{3} [0-9]{4} *'$'\r''?$' "$1"
}

choose() {  # choose BUTTON-KEY NAME: the file dialog, the name typed over its wildcard, Enter
  send "$1"
  expect_screen "the file dialog opens" "Open a File"
  sleep 0.2
  send End
  send -N 80 BSpace
  send -l "$2"
  send Enter
}
