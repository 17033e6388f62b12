#!/usr/bin/env bash
# F1 help on the desktop: the error box without the help file, the desktop's topic with it, and
# no nested help window on a second F1.
set -u
kinfold=$1
data=$2
. "$(dirname "$0")/tmux_driver.sh"
enter_work_dir

start_app "$kinfold"
expect_screen "the status line" "F1 Help"
send F1
expect_screen "F1 without the help file" "Could not open help file"
send Enter
sleep 0.4
check "the error box closes" 0 "$(screen | grep -c 'Could not open help file')"
cp "$data/KINFOLD.HLP" .
send F1
expect_screen "F1 shows the desktop's help topic" "Kinfold compares two GEDCOM family files"
send F1
sleep 0.4
check "a second F1 opens no nested help window" 1 "$(screen | grep -cE '^ +- +Help')"
send Escape
sleep 0.6
check "Esc closes the help window" 0 "$(screen | grep -c 'Kinfold compares')"
expect_running "Esc closes only the help window"
send F10
sleep 0.3
send Enter
expect_screen "the File menu" "Change Dir..."
send Down
sleep 0.3
send F1
expect_screen "F1 in a menu shows the highlighted item's topic" "Changes the working folder"
send Escape
sleep 0.6
expect_running "Esc in that help window"
send M-x
expect_screen "Alt-X ends the program" "EXIT=0"
finish "desktop help"
