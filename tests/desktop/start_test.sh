#!/usr/bin/env bash
# The desktop as it starts and ends: menu bar, clock, About box, status line, menus by F10 and
# by Alt-letter (the desktop's keys working again once one is closed), a right click, Alt-V twice, Alt-F3, and Alt-X with exit status 0 and the
# terminal given back.
set -u
kinfold=$1
. "$(dirname "$0")/tmux_driver.sh"
enter_work_dir

start_app "$kinfold" --no-such-option and other arguments  # accepted and ignored (--help is answered)
expect_screen "the status line" "F1 Help  Alt-X Exit  Alt-V Toggle Video Mode"
first=$(screen)
check "the menu bar" " File  Windows  Options" "$(head -n 1 <<<"$first" | cut -c1-23)"
check "the clock in the top line's last 9 columns" 1 \
  "$(head -n 1 <<<"$first" | cut -c72-80 | grep -cE '^[0-2][0-9]:[0-5][0-9]:[0-5][0-9] ?$')"
expect_screen "the About box" "About"
expect_screen "its version" "Version 1.01"
sleep 1.2
check "the clock ticks" 1 "$([ "$(screen | head -n 1)" != "$(head -n 1 <<<"$first")" ] && echo 1)"

send F10
sleep 0.3
send Enter
expect_screen "F10 and Enter open the File menu" "Open & Compare GEDCOM"
send Escape
sleep 0.3
send M-w
expect_screen "Alt-W opens the Windows menu" "Resize/move"
send Escape
sleep 0.3
send F3
expect_screen "F3 works after a menu opened by its letter is closed" "Choose Two GEDCOM Files To Compare"
check "opening the compare dialog creates no file" "" "$(ls)"
sleep 0.3
send M-o
expect_screen "Alt-O opens the Options menu over the dialog" "Video Mode"
send Escape
sleep 0.3
send Escape
sleep 0.4
check "Esc then reaches the dialog again" 0 "$(screen | grep -c 'Choose Two GEDCOM Files')"

send F10
sleep 0.3
send Enter
expect_screen "the File menu again" "Change Dir..."
send c
expect_screen "Change Dir... opens its dialog" "Change Directory"
send Escape
sleep 0.6
check "Esc closes it" 0 "$(screen | grep -c 'Change Directory')"
expect_running "Esc closes only the dialog"

before=$(screen | tail -n +2)
send -l $'\e[<2;40;12M'
send -l $'\e[<2;40;12m'
sleep 0.3
check "a right click does nothing" "$before" "$(screen | tail -n +2)"
expect_running "after the right click"
send M-v
sleep 0.3
send M-v
sleep 0.3
check "Alt-V twice: the screen as it was" "$before" "$(screen | tail -n +2)"

frame_at() { screen | grep -n '┌' | head -n 1 | sed 's/┌.*//' | awk -F: '{print $1 ":" length($2)}'; }
start_frame=$(frame_at)
send C-F5
sleep 0.4
send Left Left Left Left
sleep 0.4
send Enter
sleep 0.4
check "Ctrl-F5 and four Lefts move the About box four columns" \
  "${start_frame%%:*}:$((${start_frame##*:} - 4))" "$(frame_at)"
send F5
sleep 0.4
check "F5 zooms it to the whole desktop" "3:0" "$(frame_at)"

send M-F3
sleep 0.5
check "Alt-F3 closes the About box" 0 "$(screen | grep -c 'Version 1.01')"
expect_running "Alt-F3 closes only the About box"

tmux_ resize-window -t app -x 100 -y 50
sleep 1.5
tall=$(screen)
check "a taller, wider terminal: the status line on the new last line" " F1 Help  Alt-X Exit" \
  "$(sed -n 50p <<<"$tall" | cut -c1-20)"
check "the clock in the new last 9 columns, once" 1 "$(head -n 1 <<<"$tall" | grep -oE '[0-2][0-9]:[0-5][0-9]:[0-5][0-9]' | wc -l)"
check "... at the right edge" 1 "$(head -n 1 <<<"$tall" | cut -c92-100 | grep -cE '[0-2][0-9]:[0-5][0-9]')"
tmux_ resize-window -t app -x 80 -y 25
sleep 1.5

send M-f
expect_screen "Alt-F opens the File menu" "Change Dir..."
send Escape
sleep 0.3
send M-x
expect_screen "Alt-X ends the program, after a menu too" "EXIT=0"
check "the terminal is given back (no alternate screen, no mouse)" "00" \
  "$(tmux_ display -p -t app '#{alternate_on}#{mouse_any_flag}')"
finish "desktop start"
