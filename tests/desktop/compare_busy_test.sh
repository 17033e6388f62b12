#!/usr/bin/env bash
# The desktop while a compare runs: Start Compare on databases left by an earlier run compares at
# once; the progress window's fields move; F1 help opens at once and the compare goes on after
# it; Alt-X and Esc on the compare dialog are refused with a message; the report that follows is
# the one kinfold-cli writes for the same databases. Then a conversion of the same size, whose
# percentage moves.
set -u
kinfold=$1
cli=$2
data=$3
. "$(dirname "$0")/tmux_driver.sh"
enter_work_dir
cp "$data"/km.grm "$data"/rules "$data"/given-names "$data"/submit "$data"/KINFOLD.HLP .
# Every person against every other: the selective keys would pass over most pairs.
tr -d '\r' <"$data"/rules | grep -v '^selectivesearch$' | sed 's/$/\r/' >rules

# gedcom PERSONS "SURNAME...": a GEDCOM file of persons with those surnames in turn, eight given
# names and birth years that seldom agree.
gedcom() {
  awk -v persons="$1" -v surnames="$2" 'BEGIN {
    print "0 HEAD"; print "1 CHAR UTF-8"
    split("Johann Maria Anna Josef Franz Theresia Georg Katharina", given, " ")
    count = split(surnames, surname, " ")
    for (i = 1; i <= persons; i++)
      printf "0 @I%d@ INDI\n1 NAME %s /%s/\n1 SEX %s\n1 BIRT\n2 DATE %d\n2 PLAC Linz\n",
             i, given[i % 8 + 1], surname[i % count + 1], (i % 2 ? "M" : "F"), 1600 + (i * 7) % 397
    print "0 TRLR"
  }'
}

# Databases for a compare of several seconds (every person against every other: one surname
# spelt two ways), from an earlier run (kinfold-cli).
gedcom 2000 Mueller >yours.ged
gedcom 2000 Müller >theirs.ged
gedcom 60000 "Huber Bauer Wagner Maier Koch Weber Schmid Gruber" >big.ged
"$cli" convert your yours.ged --new >/dev/null
"$cli" convert their theirs.ged --new >/dev/null
mkdir reference
cp rules given-names yourDB.* theirDB.* reference/
(cd reference && "$cli" compare >/dev/null)

field() { screen | grep -a "$1" | head -n 1; }

start_app "$kinfold"
expect_screen "the status line" "F1 Help"
send Escape
sleep 0.3
send F3
expect_screen "the compare dialog" "Choose Two GEDCOM Files To Compare"
sleep 0.3
send M-s
expect_screen "Start Compare on earlier databases compares at once" "Searching For A Match"
first=$(field "Your Relative:")$(field "Percent Completed:")
sleep 1.2
check "the progress fields move within a second" 1 \
  "$([ "$first" != "$(field "Your Relative:")$(field "Percent Completed:")" ] && echo 1)"

send F1
expect_screen "F1 during the compare shows help" "Close"
sleep 0.3
send Escape
expect_screen "the compare goes on after help" "Searching For A Match"
sleep 0.3
send M-x
expect_screen "Alt-X waits for the compare" "The compare is still running: please wait until it is done."
sleep 0.2
send Enter
sleep 0.3
send Escape
expect_screen "so does Esc on the compare dialog" "The compare is still running: please wait until it is done."
sleep 0.2
send Enter
expect_screen "the compare goes on" "Searching For A Match"

wait_for "KINMATCH?" 180
expect_screen "the report opens when the compare is done" "KINMATCH?"
expect_running "the desktop goes on"
check "the report is kinfold-cli's" "$(without_date reference/Out.STD | md5sum)" "$(without_date Out.STD | md5sum)"
# A conversion shows how far it has read: "GEDCOM To DataBase" with a percentage that moves.
send F3
expect_screen "F3 brings the dialog forward" "Choose Two GEDCOM Files To Compare"
sleep 0.3
choose M-y big.ged
expect_screen "the database exists" "This DataBase Exists:"
sleep 0.2
send Down
sleep 0.2
send Enter
expect_screen "the conversion window" "GEDCOM To DataBase"
# It stands at 0 while the file's record ids are indexed, then follows the persons written.
deadline=$((SECONDS + 20))
while field "Percent Completed:" | grep -q 'Completed: 0 ' && ((SECONDS < deadline)); do sleep 0.05; done
first=$(field "Percent Completed:")
sleep 0.5
check "its percentage moves" 1 "$([ "$first" != "$(field "Percent Completed:")" ] && echo 1)"
settle
check "the new database holds the file's persons" 60000 "$(wc -l <yourDB.STD)"
finish "desktop compare while busy"
