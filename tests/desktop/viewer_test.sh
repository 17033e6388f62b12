#!/usr/bin/env bash
# The result viewer window on files of many lines, of long lines, and on a missing file: paging
# shows every line once and in order, the ends of the file and of the longest line are reachable
# by keys, the scroll bar and the wheel scroll, and errors come up in a message box.
set -u
viewer=$(realpath "$1")  # the test runs in a directory of its own
export LANG=C.UTF-8  # character counts below are of the box-drawing screen, not bytes
. "$(dirname "$0")/tmux_driver.sh"
enter_work_dir

awk 'BEGIN { for (i = 0; i < 5000; i++) printf "line %d\r\n", i }' >five.txt
awk 'BEGIN { for (i = 0; i < 100000; i++) printf "line %d\r\n", i }' >large.txt
# Column 200 holds Z, column 201 W; the others a digit ruler (column c shows c mod 10).
awk 'BEGIN { for (c = 1; c <= 260; c++) printf "%s", c == 200 ? "Z" : c == 201 ? "W" : c % 10; printf "\r\nlast\r\n" }' >wide.txt

settled() {  # the screen once two captures 200 ms apart agree
  local a b
  a=$(screen)
  while sleep 0.2; b=$(screen); [ "$a" != "$b" ]; do a=$b; done
  printf '%s\n' "$b"
}
changed_from() {  # changed_from SCREEN: wait (up to 5 s) for another screen, then let it settle
  local deadline=$((SECONDS + 5))
  while [ "$(screen)" == "$1" ] && ((SECONDS < deadline)); do sleep 0.05; done
  settled
}
first_chars() { local row; IFS= read -r row; printf '%s' "${row:0:$1}"; }  # characters, not bytes
shown_lines() { grep -o 'line [0-9]*' | sed 's/line //'; }
text_rows() { grep '^│' | grep -v '◄'; }   # the viewer's rows, without the horizontal bar
last_text_row() { text_rows | tail -n 1; }
first_text_row() { text_rows | head -n 1; }
click_at() {  # click_at COLUMN ROW (1-based), left button
  send -l $'\e[<0;'"$1;$2M"
  send -l $'\e[<0;'"$1;$2m"
}

# --- 5,000 lines
start_app "$viewer" five.txt
expect_screen "the window's title is the file name" "five.txt"
expect_screen "the first screen starts with line 0" "│line 0 "
screen_now=$(settled)
check "the first row is line 0" "│line 0" "$(first_text_row <<<"$screen_now" | first_chars 7)"
check "nothing of the file is drawn outside the window's rows" "" "$(grep -v '^│' <<<"$screen_now" | shown_lines)"

seen=$(shown_lines <<<"$screen_now")
pages=()
pages+=("$screen_now")
while last=$(tail -n 1 <<<"$seen"); [ "${last:-0}" -lt 300 ]; do
  send PageDown
  screen_now=$(changed_from "$screen_now")
  pages+=("$screen_now")
  seen+=$'\n'$(shown_lines <<<"$screen_now")
  [ "${#pages[@]}" -gt 60 ] && break  # paging is stuck
done
count=$(wc -l <<<"$seen")
check "paging down shows every line once and in order" "$(seq 0 $((count - 1)))" "$seen"

send PageUp
screen_now=$(changed_from "$screen_now")
check "PgUp shows the page before again" "$(shown_lines <<<"${pages[-2]}")" "$(shown_lines <<<"$screen_now")"

send C-PageDown
expect_screen "Ctrl-PgDn goes to the end" "line 4999"
screen_now=$(settled)
check "the last line is on the last row" "│line 4999 " "$(last_text_row <<<"$screen_now" | first_chars 11)"
send Down
sleep 0.3
check "Down at the end stays at the end" "$screen_now" "$(settled)"
send Up
screen_now=$(changed_from "$screen_now")
check "Up moves back by one line" "│line 4998 " "$(last_text_row <<<"$screen_now" | first_chars 11)"

send C-PageUp
screen_now=$(changed_from "$screen_now")
check "Ctrl-PgUp goes back to the top" "│line 0" "$(first_text_row <<<"$screen_now" | first_chars 7)"

# End and Home (with Ctrl too) go to the last and the first line.
for keys in "End Home" "C-End C-Home"; do
  send "${keys% *}"
  screen_now=$(changed_from "$screen_now")
  check "${keys% *} goes to the last line" "│line 4999 " "$(last_text_row <<<"$screen_now" | first_chars 11)"
  send "${keys#* }"
  screen_now=$(changed_from "$screen_now")
  check "${keys#* } goes to the first line" "│line 0" "$(first_text_row <<<"$screen_now" | first_chars 7)"
done

# The vertical bar's down arrow, clicked with the mouse, scrolls by one line.
arrow=$(grep -n '▼' <<<"$screen_now" | tail -n 1)
arrow_row=${arrow%%:*}
arrow_text=${arrow#*:}
arrow_prefix=${arrow_text%%▼*}
click_at $((${#arrow_prefix} + 1)) "$arrow_row"
screen_now=$(changed_from "$screen_now")
check "a click on the bar's down arrow scrolls one line" "│line 1" "$(first_text_row <<<"$screen_now" | first_chars 7)"

send -l $'\e[<65;20;10M'
screen_now=$(changed_from "$screen_now")
first=$(first_text_row <<<"$screen_now" | shown_lines)
check "the wheel scrolls down" 1 "$([ "$first" -gt 1 ] && echo 1)"
send -l $'\e[<64;20;10M'
screen_now=$(changed_from "$screen_now")
check "the wheel scrolls back up" "│line 1" "$(first_text_row <<<"$screen_now" | first_chars 7)"

send M-x
expect_screen "Alt-X ends the program" "EXIT=0"
check "the terminal is given back (no alternate screen, no mouse)" "00" \
  "$(tmux_ display -p -t app '#{alternate_on}#{mouse_any_flag}')"
stop_app

# --- a line longer than one read (200 characters)
start_app "$viewer" wide.txt
expect_screen "the long line" "│1234567890"
screen_now=$(settled)
check "column 200 is out of sight at first" "" "$(grep -F Z <<<"$screen_now")"
check "the rest of the long line comes as the next row, from column 201" "│W234567890" \
  "$(text_rows <<<"$screen_now" | sed -n 2p | first_chars 11)"
send Right
screen_now=$(changed_from "$screen_now")
check "Right scrolls one column" "│2345678901" "$(first_text_row <<<"$screen_now" | first_chars 11)"
send -N 250 Right
screen_now=$(changed_from "$screen_now")
check "Right reaches column 200, with the one blank column 201 after it" "6789Z ▲│" \
  "$(first_text_row <<<"$screen_now" | grep -o '.\{8\}$')"
send Home
screen_now=$(changed_from "$screen_now")
check "Home goes back to column 1" "│1234567890" "$(first_text_row <<<"$screen_now" | first_chars 11)"
stop_app

# --- a file shorter than the window: each line once, the rows below blank
printf 'the only line\r\n' >short.txt
start_app "$viewer" short.txt
expect_screen "a one-line file" "│the only line"
check "its line shows once" 1 "$(settled | grep -c 'the only line')"
send End
sleep 0.3
check "End keeps it in sight, once" 1 "$(settled | grep -c 'the only line')"
stop_app

# --- 100,000 lines
start_app "$viewer" large.txt
expect_screen "a large file opens" "│line 0 "
screen_now=$(settled)
send C-PageDown
screen_now=$(changed_from "$screen_now")
check "Ctrl-PgDn shows the large file's last line on the last row" "│line 99999 " \
  "$(last_text_row <<<"$screen_now" | first_chars 12)"
send PageUp
screen_now=$(changed_from "$screen_now")
last=$(last_text_row <<<"$screen_now" | shown_lines)
rows=$(text_rows <<<"$screen_now" | wc -l)
check "PgUp from the end goes back one page, across a page load" "$((99999 - rows))" "$last"
stop_app

# --- written to a stream and read back: the same file at the same place, in window number 1
start_app "$viewer" five.txt
expect_screen "the viewer" "│line 0 "
screen_now=$(settled)
send PageDown PageDown PageDown Right Right
screen_now=$(changed_from "$screen_now")
before=$(first_text_row <<<"$screen_now")
send F2
screen_now=$(changed_from "$screen_now")
check "read back, the viewer stands where it stood" "$before" "$(first_text_row <<<"$screen_now")"
check "in the next window number" 1 "$(head -n 3 <<<"$screen_now" | grep -c ' 1 five.txt')"
stop_app

# --- a report with accented names (UTF-8) and a stray Latin-1 byte
printf 'M\xc3\xbcller|Jos\xc3\xa9|\xe9t\xe9\r\n' >accents.txt
start_app "$viewer" accents.txt
expect_screen "UTF-8 names show as their letters, a Latin-1 byte as its own" "│Müller|José|été"
stop_app

# --- a file that is not there
start_app "$viewer" missing.txt
expect_screen "a missing file is reported" "Invalid drive or directory"
expect_screen "in an error box" "Error"
send Enter
sleep 0.5
check "the box is gone after OK, and no viewer is left" "" "$(screen | grep -F -e 'Invalid drive' -e 'missing.txt')"
send M-x
expect_screen "Alt-X still ends the program" "EXIT=0"
finish "desktop viewer"
