#!/usr/bin/env bash
# A fatal message in the desktop: an error box with the text and one OK button; then the program
# ends with status 255 and the terminal is given back.
set -u
program=$1
. "$(dirname "$0")/tmux_driver.sh"
enter_work_dir

start_app "$program"
expect_screen "the fatal text in a box" "GEDCOM ERROR:  Bad GEDCOM Error Number 206: a line that does not begin"
expect_screen "broken into lines the screen can show" "│ with a level number (test.ged, line 5)"
expect_screen "with its OK button" "OK"
send Enter
expect_screen "OK ends the program with status 255" "EXIT=255"
check "the terminal is given back (no alternate screen, no mouse)" "00" \
  "$(tmux_ display -p -t app '#{alternate_on}#{mouse_any_flag}')"
finish "desktop fatal"
