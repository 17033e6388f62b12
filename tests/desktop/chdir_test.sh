#!/usr/bin/env bash
# The "Change Directory" dialog: it lists the sub-directories (hidden ones too, no files), entering
# one and OK changes the working directory, Esc changes nothing, and a path that does not exist is
# refused with the dialog kept open.
set -u
program=$1
data=$2
. "$(dirname "$0")/tmux_driver.sh"
work=$(mktemp -d)
trap 'stop_app; rm -rf "$work"' EXIT
mkdir "$work/start" "$work/start/alpha" "$work/start/beta" "$work/start/.hidden"
touch "$work/start/gamma.txt"
cp "$data/KINFOLD.HLP" "$work/start/"
cd "$work/start" || exit 1
start=$(pwd -P)

run() {  # run: the dialog from the start directory, its result written to $work/result
  stop_app
  rm -f "$work/result"
  start_app "$program" "$work/result"
  expect_screen "the dialog opens" "Change Directory"
  expect_screen "the line edit shows the working directory" "$start"
  expect_screen "the list shows the sub-directories" "beta"
}
ended() {  # ended NAME: the program ends with status 0
  expect_screen "$1" "EXIT=0"
}

run
# The list's rows in order, without the border and padding.
check "the list holds '..' and the sorted sub-directories, no files" ".. .hidden alpha beta" \
  "$(screen | sed -n 's/^.*│ │ \([^ ]*\) *│.*$/\1/p' | grep -v '^$' | tr '\n' ' ' | sed 's/ $//')"
# One key at a time: the dialog must have moved the focus before the next key arrives.
send Tab
sleep 0.2
send End
sleep 0.2
send Enter
expect_screen "entering beta shows it" "$start/beta"
sleep 0.3
check "beta's list holds only '..'" 0 "$(screen | grep -c 'alpha')"
check "entering a directory does not yet change the working directory" 0 "$(ls "$work/result" 2>/dev/null | wc -l)"
send M-k
ended "OK ends the dialog"
check "OK changes to the directory shown" "$start/beta" "$(cat "$work/result" 2>/dev/null)"

run
send F1
expect_screen "F1 shows the dialog's help" "Choose the new working folder"
sleep 0.2
send Escape
sleep 0.4
check "Esc closes the help, the dialog stays" "0 1" \
  "$(screen | grep -c 'Choose the new working folder') $(screen | grep -c 'Change Directory')"
send Escape
ended "Esc ends the dialog"
check "Esc leaves the working directory" "$start" "$(cat "$work/result" 2>/dev/null)"

run
send -l "/missing"
sleep 0.2
send Enter
expect_screen "a missing directory is refused" "Invalid directory"
send Enter
sleep 0.4
check "the error box closes and the dialog stays" "0 1" \
  "$(screen | grep -c 'Invalid directory') $(screen | grep -c 'Change Directory')"
send Escape
ended "Esc ends the dialog after the error"
check "the refused directory changes nothing" "$start" "$(cat "$work/result" 2>/dev/null)"

finish "desktop chdir"
