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

# Text before a file's first line stops the conversion; the message names the file and the line
# to mend.
printf '<p>pasted\r\n0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME Anna /Roth/\r\n0 TRLR\r\n' >stray.ged
message=$("$cli" convert your stray.ged --new 2>&1 >/dev/null)
check "stray.ged: exit status" 255 $?
check "stray.ged: the place in the message" \
  "GEDCOM ERROR:  Bad GEDCOM Error Number 206: a line that does not begin with a level number (stray.ged, line 1)" "$message"
check "stray.ged: the database is untouched" 16 "$(wc -l <yourDB.STD)"

# Lines without a level inside records (a value broken by a bare LF) are read as continuations:
# the conversion goes on, and its summary counts them, the first ten listed, all in yourDB.log.
{
  printf '0 HEAD\r\n1 CHAR UTF-8\r\n1 SUBM @U1@\r\n0 @U1@ SUBM\r\n0 @I1@ INDI\r\n1 NAME Anna /Roth/\r\n1 FAMC @F1@\r\n'
  printf '0 @F1@ FAM\r\n1 HUSB @I2@\r\n<p>pasted\r\n1 CHIL @I1@\r\n0 @I2@ INDI\r\n1 NAME Karl /Roth/\r\n'
  for i in $(seq 1 11); do printf '1 OCCU <div>%s</div>\n<p>more</p>\r\n' "$i"; done
  printf '0 TRLR\r\n'
} >damaged.ged
"$cli" convert your damaged.ged --new >out.txt 2>err.txt
check "damaged.ged: exit status" 0 $?
check "damaged.ged: stdout as ever" "damaged.ged converted into yourDB.STD" "$(cat out.txt)"
words="warning 501: a line without a level number, read as a continuation of the line before"
check "damaged.ged: the summary on stderr" "damaged.ged: 2 persons converted (12 warnings)
damaged.ged, line 10: $words
damaged.ged, line 15: $words
damaged.ged, line 17: $words
damaged.ged, line 19: $words
damaged.ged, line 21: $words
damaged.ged, line 23: $words
damaged.ged, line 25: $words
damaged.ged, line 27: $words
damaged.ged, line 29: $words
damaged.ged, line 31: $words
... and 2 more in yourDB.log" "$(cat err.txt)"
check "damaged.ged: every warning in yourDB.log" 12 "$(grep -c "^damaged.ged, line [0-9]*: $words\$" yourDB.log)"
check "damaged.ged: the last of them" "damaged.ged, line 35: $words" "$(tail -n 1 yourDB.log)"
check "damaged.ged: both persons" 2 "$(wc -l <yourDB.STD)"

# --add appends the file's warnings to the log; a clean file's summary has none, and a new
# database begins a new log.
"$cli" convert your damaged.ged --add >/dev/null 2>&1
check "--add: the log holds both conversions' warnings" 24 "$(wc -l <yourDB.log)"
cp "$yours" clean.ged
check "a clean file's summary" "clean.ged: 17 persons converted (0 warnings)" \
  "$("$cli" convert your clean.ged --new 2>&1 >/dev/null)"
check "a new database, a new log" "" "$(cat yourDB.log)"
check "no temporary file left behind" "" "$(ls | grep '^GDH')"

if [ $failures -ne 0 ]; then exit 1; fi
echo "cli convert: all checks passed"
