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
check "errors and warnings with their lines, and reading goes on" "GEDCOM WARNING:  Warning Number 501: a line without a level number, read as a continuation of the line before ($work/bad.ged, line 3)
LINE: stray
GEDCOM ERROR:  Bad GEDCOM Error Number 202 has occurred
LINE: 0 @I22222222222222222222@ INDI
DETAIL: a cross-reference id that is too long" "$("$cli" records "$work/bad.ged" 2>&1 >/dev/null)"
check "every record is still read" "3 records, 5 nodes, 1 errors, 1 warnings" "$("$cli" records "$work/bad.ged" 2>/dev/null | tail -n 1)"

# Warnings alone leave the exit status 0.
printf '0 @I1@ INDI\r\n1 NOTE <div>a</div>\n<p>b</p>\r\n0 TRLR\r\n' >"$work/warned.ged"
check "warnings only" "3 @I1@ INDI
1 TRLR
2 records, 4 nodes, 0 errors, 1 warnings" "$("$cli" records "$work/warned.ged" 2>/dev/null)"
"$cli" records "$work/warned.ged" >/dev/null 2>&1
check "warnings only exit 0" 0 $?

# A level has at most two digits: a longer one neither overflows nor wraps round to a level that
# fits; its line is reported and passed over.
printf '0 @I1@ INDI\r\n4294967297 NAME Bo\r\n65537 SEX M\r\n01 SEX F\r\n0 TRLR\r\n' >"$work/levels.ged"
check "long levels" "2 @I1@ INDI
1 TRLR
2 records, 3 nodes, 2 errors" "$("$cli" records "$work/levels.ged" 2>/dev/null)"
check "long levels: the lines reported" "GEDCOM ERROR:  Bad GEDCOM Error Number 206 has occurred
LINE: 4294967297 NAME Bo
DETAIL: a line that does not begin with a level number
GEDCOM ERROR:  Bad GEDCOM Error Number 206 has occurred
LINE: 65537 SEX M
DETAIL: a line that does not begin with a level number" "$("$cli" records "$work/levels.ged" 2>&1 >/dev/null)"

# A line of ten megabytes is one error, whatever it holds: the record that cannot hold it.
ten_mb() { head -c 10485760 /dev/zero | tr '\0' "$1"; }
{ printf '0 @I1@ INDI\n1 '; ten_mb '\351'; printf ' x\n1 SEX F\n0 TRLR\n'; } >"$work/huge.ged"
check "a 10 MB tag" "GEDCOM ERROR:  GEDPROC Error Number 304 has occurred
LINE: 0 @I1@ INDI
DETAIL: cannot read a record" "$("$cli" records "$work/huge.ged" 2>&1 >/dev/null)"
{ printf '0 @I1@ INDI\n1 SEX F\n'; ten_mb '<'; printf '\n0 TRLR\n'; } >"$work/huge.ged"
check "10 MB of text continuing a line: the record that cannot hold it" "GEDCOM ERROR:  GEDPROC Error Number 304 has occurred
LINE: 0 @I1@ INDI
DETAIL: cannot read a record" "$("$cli" records "$work/huge.ged" 2>&1 >/dev/null)"
{ printf '0 @I1@ INDI\n'; ten_mb '7'; printf ' X\n0 TRLR\n'; } >"$work/huge.ged"
check "a 10 MB level" 3 "$("$cli" records "$work/huge.ged" 2>&1 >/dev/null | wc -l)"
"$cli" records "$work/huge.ged" >/dev/null 2>&1
check "a 10 MB line exits 1" 1 $?
rm "$work/huge.ged"

# A file of many faults: the first hundred, then how many more.
awk 'BEGIN { for (i = 1; i <= 250; i++) printf "0 @I%d@ INDI\n1 T\351G x\n", i; print "0 TRLR" }' >"$work/many.ged"
listed=$("$cli" records "$work/many.ged" 2>&1 >/dev/null)
check "the first hundred errors" 100 "$(grep -c '^GEDCOM ERROR:  Bad GEDCOM Error Number 203 has occurred$' <<<"$listed")"
check "then the count of the rest" "kinfold-cli records: 150 more errors not shown" "$(tail -n 1 <<<"$listed")"
check "every error counted" "251 records, 501 nodes, 250 errors" "$("$cli" records "$work/many.ged" 2>/dev/null | tail -n 1)"
"$cli" records "$work/many.ged" >/dev/null 2>&1
check "many errors exit 1" 1 $?
"$cli" records "$work/bad.ged" >/dev/null 2>&1
check "errors exit 1" 1 $?

# A UTF-16 file reads as its UTF-8 text.
printf '\xFF\xFE0\x00 \x00H\x00E\x00A\x00D\x00\r\x00\n\x000\x00 \x00@\x00I\x001\x00@\x00 \x00I\x00N\x00D\x00I\x00\r\x00\n\x001\x00 \x00N\x00A\x00M\x00E\x00 \x00J\x00\xfc\x00r\x00g\x00 \x00/\x00\x41\x01\x00\x00/\x00\r\x00\n\x00' >"$work/wide.ged"
check "a UTF-16 file is read" "1 HEAD
2 @I1@ INDI
2 records, 3 nodes, 0 errors" "$("$cli" records "$work/wide.ged" 2>&1)"
"$cli" records "$work/missing.ged" >/dev/null 2>&1
check "a missing file exits 1" 1 $?

if [ $failures -ne 0 ]; then exit 1; fi
echo "cli records: all checks passed"
