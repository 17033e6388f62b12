#!/usr/bin/env bash
# kinfold-cli convert and match, tried as a new user would, in a fresh folder holding the files
# that ship with the program.
set -u
cli=$1
data=$2
. "$(dirname "$0")/check.sh"
make_work_dir
cd "$work" || exit 1
yours=$data/samples/mueller-weber.ged
theirs=$data/samples/mueller-maier.ged

"$cli" match "$yours" "$theirs" >/dev/null 2>&1
check "without the program's files" 255 $?
check "the missing file is named" 'kinfold-cli match: the file "km.grm" is not in the current directory (it ships in data/)' \
  "$("$cli" match "$yours" "$theirs" 2>&1 >/dev/null)"
check "nothing written" "" "$(ls)"

cp "$data/km.grm" "$data/rules" "$data/given-names" "$data/submit" .
report=$("$cli" match "$yours" "$theirs" | tr -d '\r')
check "match exit status" 0 $?
check "the twelve shared persons are reported" 12 "$(grep -c 'Score' <<<"$report")"
check "one of them" "    Mueller|  Johann|  3 MAR 1851|Linz, Oberöste|        1920" "$(grep -m1 '^    Mueller|  Johann' <<<"$report")"
check "the report ends with the dashes" "$(printf '%074d' 0 | tr 0 -)" "$(tail -n 1 <<<"$report")"

persons=$(wc -l <yourDB.STD)
check "one line a person" 17 "$persons"
"$cli" convert your "$yours" >/dev/null 2>&1
check "an existing database needs --add or --new" 1 $?
"$cli" convert your "$yours" --add >/dev/null
check "--add doubles every person" 34 "$(wc -l <yourDB.STD)"
"$cli" convert your "$theirs" --new >/dev/null
check "--new keeps only the new file's persons" 16 "$(wc -l <yourDB.STD)"
check "each conversion had its own submitter number" "4" "$(cut -d'|' -f5 yourDB.STD | sort -u)"

# Every character set reads to the same UTF-8 persons, UTF-16 too.
charsets=$data/../tests/gedcom/charsets
for file in "$charsets"/*.ged; do
  "$cli" convert their "$file" --new >/dev/null 2>&1
  check "$(basename "$file"): converted" "Müller|Jürgen|Zürich Núñez|Inés|Cádiz" \
    "$(cut -d'|' -f1,4,9 theirDB.STD | tr -d '\r' | tr '\n' ' ' | sed 's/ $//')"
done

# A malformed line stops the conversion; the message names the file and the line to mend, also
# when the line is in a record reached through a pointer, ahead of the walk.
printf '0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME Anna /Roth/\r\n<p>pasted\r\n0 TRLR\r\n' >stray.ged
printf '0 HEAD\r\n1 SUBM @U1@\r\n0 @U1@ SUBM\r\n0 @I1@ INDI\r\n1 FAMC @F1@\r\n0 @F1@ FAM\r\n1 HUSB @I2@\r\n<p>pasted\r\n1 CHIL @I1@\r\n0 @I2@ INDI\r\n0 TRLR\r\n' >pointed.ged
for case in "stray.ged 5" "pointed.ged 8"; do
  set -- $case
  message=$("$cli" convert your "$1" --new 2>&1 >/dev/null)
  check "$1: exit status" 255 $?
  check "$1: the place in the message" \
    "GEDCOM ERROR:  Bad GEDCOM Error Number 206: a line that does not begin with a level number ($1, line $2)" "$message"
done
check "no temporary file left behind" "" "$(ls | grep '^GDH')"

if [ $failures -ne 0 ]; then exit 1; fi
echo "cli convert: all checks passed"
