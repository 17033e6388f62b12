#!/usr/bin/env bash
# The review of the pairs in the desktop: F4 before any compare says there is nothing to review;
# the File menu's Review Pairs lists the last compare's pairs by score, O switches to name and to
# birth date order, F finds a name; Enter shows a pair side by side with its agreeing and
# conflicting fields marked and the rules that held with their weights; S and N mark pairs, each
# mark saved at once in decisions.tsv and the bar moving to the next undecided pair; the marks
# are there again after a restart, and the next compare leaves out the pair marked Not same and
# opens the review over its report. E exports what kinfold-cli exports; a damaged decisions file
# is shown and never written over; F1 shows each window's help.
set -u
kinfold=$1
cli=$2
data=$3
. "$(dirname "$0")/tmux_driver.sh"
enter_work_dir

cp "$data"/km.grm "$data"/rules "$data"/given-names "$data"/submit "$data"/KINFOLD.HLP .
printf 'threshhold 100\r\n' >>rules  # lets in the pair of Anton Bauer below
# Besides the samples' pairs, where every field that both persons have agrees: one whose death
# dates conflict.
bauer() {  # bauer ID DEATH-YEAR
  printf '0 HEAD\n1 CHAR UTF-8\n0 @%s@ INDI\n1 NAME Anton /Bauer/\n1 SEX M\n1 BIRT\n2 DATE 4 MAY 1850\n2 PLAC Linz\n' "$1"
  printf '1 DEAT\n2 DATE %s\n2 PLAC Wels\n0 TRLR\n' "$2"
}
bauer A1 1901 >bauer-yours.ged
bauer B1 1930 >bauer-theirs.ged
{
  "$cli" convert your "$data"/samples/mueller-weber.ged --new
  "$cli" convert your bauer-yours.ged --add
  "$cli" convert their "$data"/samples/mueller-maier.ged --new
  "$cli" convert their bauer-theirs.ged --add
} >/dev/null

start() {  # the program, its About box closed
  start_app "$kinfold"
  expect_screen "the status line" "F1 Help"
  send Escape
  sleep 0.3
}

list_rows() { screen | grep -aE '^│ +-?[0-9]+ '; }                       # the list's rows
row_names() { list_rows | sed -E 's/^│ +-?[0-9]+ .{8} //; s/  .*//'; }  # your persons' names
field() { tail -n +2 Out.tsv | cut -f"$1"; }                             # a column of Out.tsv

help_shows() {  # help_shows NAME TEXT
  send F1
  expect_screen "$1" "$2"
  sleep 0.2
  send Escape
  sleep 0.4
}

start
send F4
expect_screen "F4 before any compare" "No pairs to review: run a compare first."
send Enter
sleep 0.3
expect_running "the desktop goes on"
send M-x
expect_screen "Alt-X" "EXIT=0"
stop_app

"$cli" compare >/dev/null
pairs=$(field 1 | wc -l)
check "the fixture: the samples' pairs and Anton Bauer's" 13 "$pairs"

start
send F10
sleep 0.3
send Enter
expect_screen "the File menu holds Review Pairs" "Review Pairs"
sleep 0.2
send Down Down  # past Change Dir...
sleep 0.2
help_shows "F1 on the menu item" "F4 opens the review of the pairs"
send F10
sleep 0.3
send Enter
expect_screen "the File menu again" "Review Pairs"
sleep 0.2
send r
expect_screen "Review Pairs opens the list by score" "$pairs pairs by score"
check "every pair in a row, highest score first" "$(field 1 | sort -rn)" "$(list_rows | awk '{print $2}')"
help_shows "F1 in the review window" "The last compare's pairs"

send o
expect_screen "O orders by name" "$pairs pairs by name"
by_name=$(tail -n +2 Out.tsv | cut -f8 | awk -F'|' '{print tolower($1) "\001" tolower($4) "\t" $4 " " $1}' |
  LC_ALL=C sort -s -t$'\t' -k1,1 | cut -f2)
check "the rows in your persons' name order" "$by_name" "$(row_names)"
send o
expect_screen "O again orders by birth date" "$pairs pairs by birth date"
earliest=$(field 8 | awk -F'|' '{n = split($8, w, " "); print w[n] "\t" $4 " " $1}' | sort -n | head -n 1 | cut -f2)
check "the earliest born first" "$earliest" "$(row_names | head -n 1)"
send o
expect_screen "and O again by score" "$pairs pairs by score"

send f
sleep 0.2
send -l koch
koch=$(tail -n +2 Out.tsv | cut -f8,9 | tr '\t' '\n' | awk -F'|' '{print $4 " " $1}' | paste - - |
  grep -ci 'koch')
expect_screen "F finds the pairs with a name" "$koch of $pairs pairs by score"
check "only those pairs are rows" "$koch" "$(list_rows | grep -c 'Koch')"
check "and no others" "$koch" "$(list_rows | wc -l)"
send Escape  # alone: with the next key it would be one Alt key
sleep 0.4
expect_screen "Esc clears the search" "Find:                               $pairs pairs by score"

# Anton Bauer's pair side by side: found by name, then Enter.
send f
sleep 0.2
send -l anton
expect_screen "the search for Anton" "1 of $pairs pairs"
send Enter
sleep 0.2
send Enter
expect_screen "Enter shows the pair side by side" "Pair 1 of 1: score"
expect_screen "an agreeing field is marked" "= Birth date       4 MAY 1850"
expect_screen "a conflicting field is marked" "! Death date       1901                         1930"
expect_screen "the ids, not weighed, are not" "  Id               A1                           B1"
send End
expect_screen "End shows the rules that held, with their weights" "   +40  A.surname B.surname s="
expect_screen "one counted against" "   -40  A.deathDate B.deathDate d!"
help_shows "F1 side by side" "Both persons field by field"
send Escape
sleep 0.4
expect_screen "Esc returns to the list" "1 of $pairs pairs"
send f
sleep 0.2
send Escape
sleep 0.4
expect_screen "the search cleared again" "$pairs pairs by score"

# Marks: the first pair by score Same, in the list; the next one (the bar has moved on to it)
# Not same, side by side, where the pair after it follows.
order=$(tail -n +2 Out.tsv | LC_ALL=C sort -s -t$'\t' -k1,1nr)
pair_ids() { sed -n "$1p" <<<"$order" | cut -f4,6; }
first=$(pair_ids 1)
second=$(pair_ids 2)
third=$(pair_ids 3)
send Home
sleep 0.2
send s
sleep 0.5
check "S writes the decision at once" "same"$'\t'"${first%%$'\t'*}" "$(tail -n +2 decisions.tsv | cut -f1,3)"
check "the row shows it" 1 "$(list_rows | head -n 1 | grep -c ' Same ')"
send Enter
expect_screen "the bar moved to the second pair" "Pair 2 of $pairs"
check "that is the second by score" "${second##*$'\t'}" "$(screen | grep -aE '^│  Id ' | awk '{print $4}')"
send n
expect_screen "N shows the next pair" "Pair 3 of $pairs"
check "which is the third" "${third##*$'\t'}" "$(screen | grep -aE '^│  Id ' | awk '{print $4}')"
check "both decisions are in the file" "$(printf 'same\t%s\nnot-same\t%s' "$first" "$second" | sort)" \
  "$(tail -n +2 decisions.tsv | cut -f1,3,5 | sort)"
send Escape  # alone: with the next key it would be one Alt key
sleep 0.4
expect_screen "Esc returns to the list" "$pairs pairs by score"
check "the list shows Not same" 1 "$(list_rows | sed -n 2p | grep -c ' Not same ')"
send M-x
expect_screen "Alt-X" "EXIT=0"
stop_app

# A restart: the marks are still there.
start
send F4
expect_screen "F4 opens the review again" "$pairs pairs by score"
check "the first pair still Same" 1 "$(list_rows | head -n 1 | grep -c ' Same ')"
check "the second still Not same" 1 "$(list_rows | sed -n 2p | grep -c ' Not same ')"

# A compare: its review opens over its report, without the pair decided Not same.
send F3
expect_screen "the compare dialog" "Choose Two GEDCOM Files To Compare"
sleep 0.3
send M-s
expect_screen "the review opens after the compare" "$((pairs - 1)) pairs by score"
settle
check "the report's head shows above it" 1 "$(screen | grep -c 'KINMATCH?')"
check "the pair decided Not same is gone" 0 "$(grep -c "${second##*$'\t'}"$'\t' Out.tsv)"
check "the Same one keeps its mark" 1 "$(list_rows | head -n 1 | grep -c ' Same ')"

# Export: what kinfold-cli exports of the same compare.
send e
expect_screen "E asks for a format" "Export The Pairs"
help_shows "F1 in the export dialog" "Writes the pairs of the review"
send Down
expect_screen "the name follows the format" "Out.csv"
send Enter
expect_screen "the export says where it went" "$((pairs - 1)) pairs written to Out.csv."
send Enter
sleep 0.3
mkdir reference
cp rules given-names yourDB.* theirDB.* decisions.tsv reference/
(cd reference && "$cli" compare --format csv --output Out.csv >/dev/null)
check "the export is kinfold-cli's" "$(md5sum <reference/Out.csv)" "$(md5sum <Out.csv)"

# Esc leaves the review; the report behind it has the keys.
send Escape
sleep 0.4
check "Esc closes the review" 0 "$(screen | grep -c 'pairs by score')"
send C-PageDown
expect_screen "the report pages to its last pair" "$(grep -a '|' Out.STD | tail -n 1 | tr -d '\r' | sed 's/ *$//')"

# A damaged decisions file: shown, and never written over.
printf 'not a decisions file\n' >decisions.tsv
send F4
expect_screen "a damaged decisions file is named" "decisions.tsv"
send Enter
sleep 0.3
send s
expect_screen "a mark is refused" "No mark is saved"
send Enter
sleep 0.3
check "the file stays as it was" "not a decisions file" "$(cat decisions.tsv)"
expect_running "the desktop goes on"
send M-x
expect_screen "Alt-X ends the program" "EXIT=0"
check "the terminal is given back" "00" "$(tmux_ display -p -t app '#{alternate_on}#{mouse_any_flag}')"
finish "desktop review"
