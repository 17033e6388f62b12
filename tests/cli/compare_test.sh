#!/usr/bin/env bash
# kinfold-cli reindex and compare, tried as a new user would: two small hand-written databases,
# a rules file, the compare, and the report; then the errors a user can run into.
set -u
cli=$1
data=$2
. "$(dirname "$0")/check.sh"
make_work_dir
cd "$work" || exit 1
fail() { printf 'FAIL %s\n' "$*"; failures=$((failures + 1)); }

printf 'SCHMIDT|0|0|Johann|1|I1|M|1 JAN 1800|Ulm|||SCHMIDT|KOCH||||\r\nJONES|0|0|Mary|1|I2|F|1802|York|||JONES|||||\r\n' >yourDB.STD
printf 'SMITH|0|0|John|2|I7|M|1 JAN 1800|Ulm|||SMITH|KOCH||||\r\nSMYTH|0|0|Johann|2|I8|M|1801|Bern||||||||\r\nJONES|0|0|Mary|1|I9|F|1802|York||||||||\r\n' >theirDB.STD
printf 'threshhold 50\r\n50:A.surname B.surname s=\r\n30:A.givenName B.givenName =\r\n20:A.birthDate B.birthDate =\r\n' >rules

check "reindex your" "yourDB.STD: 2 persons indexed in yourDB.hsh and yourDB.SRT" "$("$cli" reindex your 2>&1)"
check "reindex their" "theirDB.STD: 3 persons indexed in theirDB.hsh and theirDB.SRT" "$("$cli" reindex their 2>&1)"
"$cli" compare >/dev/null 2>&1
check "compare exit status" 0 $?

report=$(tr -d '\r' <Out.STD)
lines=$(wc -l <Out.STD)
check "every line of the report ends in CR LF" "$lines" "$(grep -c $'\r$' Out.STD)"
check "the report begins with its title" "                                KINMATCH?" "$(head -n 1 <<<"$report")"
check "the report ends with 74 dashes" "$(printf '%074d' 0 | tr 0 -)" "$(tail -n 1 <<<"$report")"
# SMYTH Johann scores 50 + 30, SMITH John 50 + 20; JONES of their database has your submitter.
check "the pairs, newest candidate first" \
  "               *************** (Score: 80) ***************
               *************** (Score: 70) ***************" \
  "$(grep 'Score' <<<"$report")"
check "the candidates" "      SMYTH|  Johann|        1801|           Bern|            
      SMITH|    John|  1 JAN 1800|            Ulm|            " "$(grep -E '^ +SM[IY]TH\|' <<<"$report")"

"$cli" compare --threshold 5 >/dev/null 2>&1  # the rules file's threshold line wins
check "a threshold line replaces --threshold" 2 "$(grep -c Score Out.STD)"

# A faulty rule ends the compare with status 255 and its text; the previous report stays whole.
cp Out.STD previous.STD
printf '50:A.surname B.surname s=\r\n10:A.givenName B.givenName\r\n' >rules
message=$("$cli" compare 2>&1 >/dev/null)
check "faulty rule exit status" 255 $?
check "faulty rule message" "Wrong number of arguments, rule# 1" "$message"
check "a failed compare leaves the previous report" "" "$(cmp Out.STD previous.STD 2>&1)"
check "and no staged report" "" "$(ls Out.STD.new Out.STD.jnl 2>/dev/null)"

printf '10:A.Surname B.surname s=\r\n' >rules
check "unknown keyword" "Lookup failed." "$("$cli" compare 2>&1 >/dev/null)"

# g= weighs given names: without a given-names file beside rules, John and Johann are two
# names; with the shipped one they are one name.
printf 'threshhold 50\r\n50:A.surname B.surname s=\r\n30:A.givenName B.givenName g=\r\n' >rules
"$cli" compare >/dev/null 2>&1
check "g= without given-names" "80 50" "$(grep -o 'Score: [0-9]*' Out.STD | cut -c8- | xargs)"
cp "$data/given-names" .
"$cli" compare >/dev/null 2>&1
check "g= with the shipped given-names" "80 80" "$(grep -o 'Score: [0-9]*' Out.STD | cut -c8- | xargs)"

# The rules that ship with the program are valid.
cp "$data/rules" rules
"$cli" compare >/dev/null 2>&1
check "the shipped rules run" 0 $?

rm rules
message=$("$cli" compare 2>&1 >/dev/null)
check "missing rules file exit status" 255 $?
# The message says which file is missing and why, not only the error's number.
check "missing rules file message" "GEDCOM ERROR:  GEDHASH Error Number 410: cannot open rules: No such file or directory" \
  "$message"

"$cli" compare --threshold x >/dev/null 2>&1
check "a threshold that is no number" 2 $?

rm theirDB.STD
check "their database missing" "You have not chosen their GEDCOM file. First click Their GEDCOM File Button" \
  "$("$cli" compare 2>&1)"
rm yourDB.STD
check "your database missing" "You have not chosen your GEDCOM file. First click Your GEDCOM File Button" \
  "$("$cli" compare 2>&1)"
"$cli" compare >/dev/null 2>&1
check "a missing database exits 1" 1 $?
"$cli" reindex your >/dev/null 2>&1
check "reindex of a missing database exits 1" 1 $?
"$cli" reindex ours >/dev/null 2>&1
check "reindex of neither side exits 2" 2 $?

if [ $failures -ne 0 ]; then exit 1; fi
echo "cli compare: all checks passed"
