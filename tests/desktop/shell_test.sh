#!/usr/bin/env bash
# "DOS Shell": the desktop steps aside for the command interpreter ($COMSPEC, else $SHELL) on a
# cleared normal screen, and comes back whole when it ends.
set -u
kinfold=$1
. "$(dirname "$0")/tmux_driver.sh"
enter_work_dir

# A stand-in interpreter: it shows that it runs, waits for a line, and leaves.
cat >interpreter <<'SCRIPT'
#!/bin/sh
echo " [interpreter running]"
read -r line
SCRIPT
chmod +x interpreter

start_app env -u COMSPEC SHELL="$work/interpreter" "$kinfold"
expect_screen "the status line" "F1 Help"
send F10
sleep 0.3
send Enter
expect_screen "the File menu" "DOS Shell"
send d
expect_screen "the interpreter runs" "Type exit to return... [interpreter running]"
check "the desktop stepped aside (normal screen, no mouse)" "00" \
  "$(tmux_ display -p -t app '#{alternate_on}#{mouse_any_flag}')"
check "the screen was cleared" 1 "$(screen | grep -c .)"
send Enter
expect_screen "the desktop is back" "Version 1.01"
expect_screen "with its status line" "F1 Help  Alt-X Exit"
check "nothing of the interpreter's screen is left" 0 "$(screen | grep -c 'interpreter running')"
check "the desktop's screen and mouse again" "11" "$(tmux_ display -p -t app '#{alternate_on}#{mouse_any_flag}')"
send M-x
expect_screen "Alt-X still ends the program" "EXIT=0"
finish "desktop shell"
