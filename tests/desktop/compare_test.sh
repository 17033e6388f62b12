#!/usr/bin/env bash
# The whole road in the desktop: the compare dialog, both GEDCOM files chosen and converted, the
# compare and its report, checked byte for byte against kinfold-cli; the missing-database boxes,
# adding to, beginning anew and cancelling, the same file on both sides, a second compare under
# an open report, Esc closing the dialog, files that cannot be converted and a faulty rules file:
# each shows its box and the desktop goes on with the databases as they were. The road runs on the
# shipped samples and, when they are there, on two real public GEDCOM files.
set -u
kinfold=$1
cli=$2
data=$3
shared=$4
. "$(dirname "$0")/tmux_driver.sh"
enter_work_dir

table() { "$cli" table "$1" | grep -v '^file_handle:'; }

prepare() {  # prepare DIR: a working folder with what the program reads
  mkdir -p "$1"
  cp "$data"/km.grm "$data"/rules "$data"/given-names "$data"/submit "$data"/KINFOLD.HLP "$1"
}

start() {  # start: the program in the current folder, its About box closed, the compare dialog open
  start_app "$kinfold"
  expect_screen "the status line" "F1 Help"
  send Escape
  sleep 0.3
  send F3
  expect_screen "F3 opens the compare dialog" "Choose Two GEDCOM Files To Compare"
  sleep 0.3
}

# The road: your file, their file, Start Compare; the report shows, and it, the databases and
# their indexes (written when Esc closes the dialog) are what kinfold-cli makes of the same files.
road() {  # road NAME YOUR-FILE THEIR-FILE (both in the current folder)
  local name=$1 here
  here=$(pwd -P)
  mkdir reference
  (cd reference && cp ../km.grm ../rules ../given-names ../submit . && "$cli" match "$here/$2" "$here/$3" >/dev/null)
  start
  choose M-y "$2"
  expect_screen "$name: your file's path over YOUR RECORDS" "/$2"
  settle
  choose M-t "$3"
  expect_screen "$name: their file's path over THEIR RECORDS" "/$3"
  settle
  send M-s
  expect_screen "$name: the report opens" "Out.STD"
  settle
  check "$name: the report is kinfold-cli's" "$(without_date reference/Out.STD | md5sum)" "$(without_date Out.STD | md5sum)"
  check "$name: the report keeps one date line" 1 "$(diff <(without_date Out.STD) Out.STD | grep -c '^>')"
  send F3
  settle  # the dialog in front, its keys its own, however busy the machine
  send Escape
  wait_gone 'Choose Two GEDCOM Files'
  check "$name: Esc closes the compare dialog" 0 "$(screen | grep -c 'Choose Two GEDCOM Files')"
  check "$name: and both databases' files" 0 "$(open_files_named '(your|their)DB\.')"
  for file in yourDB.STD yourDB.SRT theirDB.STD theirDB.SRT; do
    check "$name: $file is kinfold-cli's" "$(md5sum <reference/$file)" "$(md5sum <$file)"
  done
  # A table's header keeps the number of the file handle it was written through, which depends
  # on what else the program had open.
  for file in yourDB.hsh theirDB.hsh; do
    check "$name: $file holds kinfold-cli's table" "$(table reference/$file)" "$(table $file)"
  done
}

cp "$data"/samples/mueller-weber.ged .
cp "$data"/samples/mueller-maier.ged THEIRS.GED  # the dialog lists *.GED in any letter case
echo "not a GEDCOM file" >notes.txt
prepare .

help_shows() {  # help_shows NAME TEXT: F1 shows the topic with TEXT; Esc closes it again
  send F1
  expect_screen "$1" "$2"
  sleep 0.2
  send Escape
  sleep 0.3
}

start
check "opening the dialog creates no database file" "" "$(ls yourDB.* theirDB.* 2>/dev/null)"
# Help for each button, the focus going the buttons' way: Their first, then Your, Start Compare.
help_shows "F1 on Their GEDCOM File" "the other person's GEDCOM"
send Tab
help_shows "F1 on Your GEDCOM File" "your own GEDCOM file"
send Tab
help_shows "F1 on Start Compare" "Starts the compare once both files are chosen"
send F3
sleep 0.3
check "a second F3 brings the same dialog forward" 1 "$(screen | grep -c 'Choose Two GEDCOM Files To Compare')"
send M-s
expect_screen "Start Compare without your database" "You have not chosen your GEDCOM file. First click Your GEDCOM File"
expect_screen "the box breaks its text into lines" "Button"
send Enter
sleep 0.3
send M-y
expect_screen "the file dialog lists your file" "mueller-weber.ged"
expect_screen "and upper-case .GED files" "THEIRS.GED"
check "and nothing else" 0 "$(screen | grep -c 'notes.txt')"
help_shows "F1 in the file dialog" "the list shows the folders"
sleep 0.3
send Escape
settle
check "a cancelled choice converts nothing" 0 "$(ls yourDB.STD 2>/dev/null | wc -l)"
choose M-y mueller-weber.ged
settle
send M-s
expect_screen "Start Compare without their database" "You have not chosen their GEDCOM file. First click Their GEDCOM"
send Enter
sleep 0.3
send M-x
expect_screen "Alt-X ends the program" "EXIT=0"
stop_app
# Alt-X closed the dialog's indexes: your table was written whole, as kinfold-cli writes it.
here=$(pwd -P)
mkdir alone && (cd alone && cp ../km.grm ../submit . && "$cli" convert your "$here/mueller-weber.ged" >/dev/null)
check "Alt-X writes your index whole" "$(table alone/yourDB.hsh)" "$(table yourDB.hsh)"
rm -rf alone yourDB.* theirDB.*

# Files a conversion cannot go without, and files it refuses.
mkdir lacking && cd lacking || exit 1
prepare . && rm km.grm
cp ../mueller-weber.ged .
start
send M-y
expect_screen "a missing grammar file is named before a file is chosen" 'The file "km.grm" is not in the current'
sleep 0.2
send Enter
sleep 0.3
check "and nothing is converted" 0 "$(ls yourDB.STD 2>/dev/null | wc -l)"
cp "$data"/km.grm .
# Files a conversion fails on: each failure shows its box and changes nothing, whether the file
# was to be added to the database or to begin it anew.
: >empty.GED
head -c 4096 /bin/sh >binary.GED
printf 'X not a level\r\n0 HEAD\r\n0 TRLR\r\n' >broken.GED
# Two persons converted before the fault: they must not stay.
printf '0 HEAD\r\n0 @I1@ INDI\r\n1 NAME Ann /Roe/\r\n0 @I2@ INDI\r\n1 NAME Bo /Roe/\r\n1 %s x\r\n0 TRLR\r\n' \
  "$(printf '%040d' 0 | tr 0 T)" >midway.GED
choose M-y mueller-weber.ged
settle
databases() { md5sum yourDB.* | sort; }
before=$(databases)
while read -r file answer text; do
  choose M-y "$file"
  expect_screen "$file: the database exists" "This DataBase Exists:"
  sleep 0.2
  [ "$answer" == new ] && { send Down; sleep 0.2; }
  send Enter
  expect_screen "$file ($answer): the failure in a box" "$text"
  sleep 0.2
  send Enter
  settle
  expect_running "$file ($answer): the desktop goes on"
  check "$file ($answer): the database is as it was" "$before" "$(databases)"
  check "$file ($answer): the name shown stays the one converted" 1 "$(screen | grep -c '/mueller-weber.ged')"
done <<'CASES'
empty.GED add empty.GED)
binary.GED add binary.GED)
broken.GED add Bad GEDCOM Error Number 206
midway.GED add Bad GEDCOM Error Number 204
midway.GED new Bad GEDCOM Error Number 204
CASES
# A line without a level inside a record is read past with a warning: the conversion's summary
# shows it in a box, whose Yes opens the warnings file.
printf '0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME Ann /Roe/\r\n1 OCCU <div>a</div>\n<p>b</p>\r\n0 TRLR\r\n' >warned.GED
choose M-y warned.GED
expect_screen "warned: the database exists" "This DataBase Exists:"
sleep 0.2
send Enter
expect_screen "warned: the summary in a box" "warned.GED: 1 person converted (1 warning)"
expect_screen "warned: the warning listed" "warned.GED, line 6:"
expect_screen "warned: the box offers the log" "View all warnings in yourDB.log?"
sleep 0.2
send Enter
expect_screen "warned: Yes opens the log" "yourDB.log"
check "warned: the log holds the warning" 1 "$(grep -c "warned.GED, line 6: warning 501" yourDB.log)"
settle
check "warned: the log stays in front of the compare dialog" 0 "$(screen | grep -c 'Choose Two GEDCOM Files')"
send M-F3
expect_gone "warned: Alt-F3 closes the log" "warning 501"
settle
send F3
expect_screen "warned: F3 brings the compare dialog back" "Choose Two GEDCOM Files To Compare"
settle
expect_running "warned: the desktop goes on"
before=$(databases)
# A database another Kinfold program is writing.
flock -n yourDB.lock sleep 30 &
holder=$!
sleep 0.3
choose M-y mueller-weber.ged
expect_screen "in use: the database exists" "This DataBase Exists:"
sleep 0.2
send Enter
expect_screen "in use: refused in a box" "yourDB is in use by another Kinfold program"
sleep 0.2
send Enter
settle
expect_running "in use: the desktop goes on"
check "in use: the database is as it was" "$before" "$(databases)"
kill $holder 2>/dev/null
wait $holder 2>/dev/null
send M-x
expect_screen "Alt-X ends the program after the failures" "EXIT=0"
check "the terminal is given back" "00" "$(tmux_ display -p -t app '#{alternate_on}#{mouse_any_flag}')"
stop_app
cd .. && rm -rf lacking

road "samples" mueller-weber.ged THEIRS.GED

# Adding to and beginning anew: the dialog comes back over the databases left by the road.
persons=$(wc -l <yourDB.STD)
send F3
expect_screen "F3 opens the dialog again" "Choose Two GEDCOM Files To Compare"
sleep 0.3
choose M-y mueller-weber.ged
expect_screen "an existing database asks" "This DataBase Exists:"
expect_screen "to add" "Add More Records"
expect_screen "or to begin anew" "Begin New Database"
sleep 0.2
help_shows "F1 in the question" "Kinfold keeps the persons it has read"
send Enter
settle
check "Add More Records doubles the persons" $((2 * persons)) "$(wc -l <yourDB.STD)"
choose M-y mueller-weber.ged
expect_screen "the question again" "This DataBase Exists:"
sleep 0.2
help_shows "F1 in the question again" "Kinfold keeps the persons it has read"
send M-b  # the hotkeys still work after help
sleep 0.2
send M-k
settle
check "Begin New Database keeps only the new file's persons" "$persons" "$(wc -l <yourDB.STD)"
before=$(md5sum yourDB.*)
for key in Escape M-c; do
  choose M-y mueller-weber.ged
  expect_screen "the question" "This DataBase Exists:"
  sleep 0.2
  send "$key"
  settle
  check "$key in the question converts nothing" "$before" "$(md5sum yourDB.*)"
  check "$key leaves no question open" 0 "$(screen | grep -c 'This DataBase Exists:')"
done

# The same file on both sides: asked first; No keeps their side as it was.
before=$(md5sum theirDB.*)
choose M-t mueller-weber.ged
expect_screen "the same file on both sides is asked about" "Your file and their file are the same file"
sleep 0.2
send M-n
settle
check "No converts nothing" "$before" "$(md5sum theirDB.*)"
check "and the file is not shown on their side" 1 "$(screen | grep -c '/mueller-weber.ged')"

# A second compare while the first report is open: the old viewer goes, the new one shows the
# new report.
send M-s
expect_screen "the report opens" "Out.STD"
settle
send F3  # the dialog is behind the report
sleep 0.3
send M-s
settle
check "one viewer on the report" 1 "$(open_files_named 'Out\.STD$')"
check "the viewer shows the new report" 1 "$(screen | grep -c 'KINMATCH?')"
check "the review of its pairs opens over it" 1 "$(screen | grep -c 'pairs by score')"
send Escape  # closes the review: the report behind it takes the keys
sleep 0.4
send C-PageDown
expect_screen "paging to the end shows the report's last pair" "$(grep -a '|' Out.STD | tail -n 1 | tr -d '\r' | sed 's/ *$//')"

# A faulty rules file: the compare's failure in a box, the desktop goes on and the last report
# stays as it was.
cp Out.STD previous.STD
printf '50:A.surname B.surname s=\r\n10:A.givenName B.givenName\r\n' >rules
send F3
sleep 0.3
send M-s
expect_screen "the compare's failure in a box" "Wrong number of arguments, rule# 1"
sleep 0.2
send Enter
settle
expect_running "the desktop goes on after the failed compare"
check "the box is gone" 0 "$(screen | grep -c 'Wrong number of arguments')"
check "the viewer of the previous report stays" 1 "$(open_files_named 'Out\.STD$')"
check "the previous report stays" "" "$(cmp Out.STD previous.STD 2>&1)"
send M-x
expect_screen "Alt-X then ends the program" "EXIT=0"
check "the terminal is given back" "00" "$(tmux_ display -p -t app '#{alternate_on}#{mouse_any_flag}')"
stop_app

# Two real files with persons in common.
if [ -r "$shared/English+Tudor+Royal+Family.ged" ] && [ -r "$shared/EnglishTudorRoyalFamily.ged" ]; then
  prepare "$work/real" && cd "$work/real" || exit 1
  ln -s "$shared/English+Tudor+Royal+Family.ged" tudor-a.ged
  ln -s "$shared/EnglishTudorRoyalFamily.ged" tudor-b.ged
  road "real files" tudor-a.ged tudor-b.ged
  check "real files: the report has pairs" 1 "$([ "$(grep -c 'Score:' Out.STD)" -gt 0 ] && echo 1)"
else
  echo "real GEDCOM files not found in $shared: skipped"
fi
finish "desktop compare"
