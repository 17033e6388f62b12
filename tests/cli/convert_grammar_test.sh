#!/usr/bin/env bash
# kinfold-cli convert with a km.grm of the user's own: one without a single pattern is refused
# before the database it would replace is touched; one that shrinks records on entering them
# converts like the shipped one.
set -u
cli=$1
data=$2
. "$(dirname "$0")/check.sh"
make_work_dir
cd "$work" || exit 1
cp "$data/km.grm" "$data/submit" .
cp submit first.submit
yours=$data/samples/mueller-weber.ged

"$cli" convert your "$yours" >/dev/null
check "the shipped grammar converts" 0 $?
cp yourDB.STD shipped.STD
cp submit shipped.submit

for grammar in empty blank actions; do
  case $grammar in
    empty) : >km.grm ;;
    blank) printf '\r\n\r\n' >km.grm ;;
    actions) printf '0 - setVariables\n0 + writeRecord\n' >km.grm ;;
  esac
  message=$("$cli" convert your "$yours" --new 2>&1 >/dev/null)
  check "$grammar grammar: exit status" 255 $?
  check "$grammar grammar: the message" \
    "km.grm holds no grammar pattern: it needs at least one level-0 record, such as 0 INDI, that says what to take from a GEDCOM file." \
    "$message"
  check "$grammar grammar: the database is untouched" "" "$(cmp yourDB.STD shipped.STD 2>&1)"
  check "$grammar grammar: no submitter number handed out" "" "$(cmp submit shipped.submit 2>&1)"
done

sed 's/+ shrink/- shrink/' "$data/km.grm" >km.grm
cp first.submit submit  # the same submitter number again
"$cli" convert your "$yours" --new >/dev/null
check "shrinking on entering: exit status" 0 $?
check "shrinking on entering: the same persons" "" "$(cmp yourDB.STD shipped.STD 2>&1)"

printf '0 INDI\n1 FAMC\n2 - expand\n2 FAM\n3 - shrink\n3 HUSB\n' >km.grm
printf '0 @I1@ INDI\n1 FAMC @F1@\n0 @F1@ FAM\n1 HUSB @I1@\n0 TRLR\n' >t.ged
"$cli" convert their t.ged --new >/dev/null
check "a family shrunk on entering it and then walked: exit status" 0 $?

# Shrinking a line that nothing was attached to ends the program, in the middle of a walk that
# holds attached records: with the fatal message and its status, nothing else.
printf '0 INDI\n1 FAMC\n2 - expand\n2 FAM\n3 HUSB\n4 INDI\n5 FAMC\n6 - expand\n6 FAM\n7 WIFE\n8 + expand\n7 + shrink
4 - expand\n4 INDI\n5 FAMC\n6 - expand\n6 FAM\n7 HUSB\n8 - expand\n8 INDI\n9 NAME\n10 + shrink\n' >km.grm
message=$("$cli" convert their "$yours" --new 2>&1 >/dev/null)
check "shrinking a line nothing was attached to: exit status" 255 $?
check "shrinking a line nothing was attached to: the message" "Error in shrink()." "$message"

if [ $failures -ne 0 ]; then exit 1; fi
echo "cli convert with other grammars: all checks passed"
