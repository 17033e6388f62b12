#!/usr/bin/env bash
# kinfold-cli records: a file read record by record, its errors listed, and the exit status.
set -u
cli=$1
. "$(dirname "$0")/check.sh"
make_work_dir

printf '\xEF\xBB\xBF0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME Ann /Smith/\r\n2 GIVN Ann\r\n0 TRLR\r\n' >"$work/good.ged"
check "a sound file" "2 HEAD
3 @I1@ INDI
1 TRLR
3 records, 6 nodes, 0 errors" "$("$cli" records "$work/good.ged" 2>&1)"
"$cli" records "$work/good.ged" >/dev/null 2>&1
check "a sound file exits 0" 0 $?

printf '0 @I1@ INDI\n1 NAME Ann\nstray\n0 @I22222222222222222222@ INDI\n0 TRLR\n' >"$work/bad.ged"
check "errors with their lines, and reading goes on" "GEDCOM ERROR:  Bad GEDCOM Error Number 206 has occurred
LINE: 1 NAME Ann
DETAIL: a line that does not begin with a level number
GEDCOM ERROR:  Bad GEDCOM Error Number 206 has occurred
LINE: 1 NAME Ann
DETAIL: a line that does not begin with a level number
GEDCOM ERROR:  Bad GEDCOM Error Number 206 has occurred
LINE: 1 NAME Ann
DETAIL: a line that does not begin with a level number
GEDCOM ERROR:  Bad GEDCOM Error Number 206 has occurred
LINE: 1 NAME Ann
DETAIL: a line that does not begin with a level number
GEDCOM ERROR:  Bad GEDCOM Error Number 206 has occurred
LINE: 1 NAME Ann
DETAIL: a line that does not begin with a level number
GEDCOM ERROR:  Bad GEDCOM Error Number 202 has occurred
LINE: 0 @I22222222222222222222@ INDI
DETAIL: a cross-reference id that is too long" "$("$cli" records "$work/bad.ged" 2>&1 >/dev/null)"
check "every record is still read" "3 records, 4 nodes, 6 errors" "$("$cli" records "$work/bad.ged" 2>/dev/null | tail -n 1)"
"$cli" records "$work/bad.ged" >/dev/null 2>&1
check "errors exit 1" 1 $?

printf '\xFF\xFE0\x00 \x00H\x00' >"$work/wide.ged"
check "a UTF-16 file is refused" "kinfold-cli records: $work/wide.ged is a UTF-16 file; save it as UTF-8 or ANSEL first" \
  "$("$cli" records "$work/wide.ged" 2>&1)"
"$cli" records "$work/missing.ged" >/dev/null 2>&1
check "a missing file exits 1" 1 $?

if [ $failures -ne 0 ]; then exit 1; fi
echo "cli records: all checks passed"
