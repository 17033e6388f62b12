#!/usr/bin/env bash
# kinfold-cli xref: the ids a GEDCOM file defines with their volumes and offsets, the errors the
# index reports, continuation volumes, and the exit status.
set -u
cli=$1
. "$(dirname "$0")/check.sh"
make_work_dir
cd "$work" || exit 1

# Pointers in values (FAMC, HUSB, CHIL) are not definitions; ids are listed in file order.
printf '\xEF\xBB\xBF0 HEAD\r\n1 CHAR UTF-8\r\n0 @I2@ INDI\r\n1 FAMC @F1@\r\n0 @F1@ FAM\r\n1 HUSB @I2@\r\n0 @I1@ INDI\r\n0 TRLR\r\n0 @X9@ NOTE\r\n' >good.ged
check "a sound file" "I2 -1 25
F1 -1 51
I1 -1 76" "$("$cli" xref good.ged 2>&1)"
"$cli" xref good.ged >/dev/null 2>&1
check "a sound file exits 0" 0 $?

# A duplicate keeps its later definition; an id of 21 characters is not indexed; the scan goes on.
printf '0 @I1@ INDI\n0 @I22222222222222222222@ INDI\n0 @I3@ INDI\n0 @I1@ INDI\n0 TRLR\n' >bad.ged
check "errors with their ids" "GEDCOM ERROR:  GEDHASH Error Number 405 has occurred
LINE: @I2222222222222222222...
DETAIL: a cross-reference id too long to index in bad.ged
GEDCOM ERROR:  GEDHASH Error Number 406 has occurred
LINE: @I1@
DETAIL: a cross-reference id defined twice in bad.ged" "$("$cli" xref bad.ged 2>&1 >/dev/null)"
check "what the index holds" "I3 -1 43
I1 -1 55" "$("$cli" xref bad.ged 2>/dev/null)"
"$cli" xref bad.ged >/dev/null 2>&1
check "errors exit 1" 1 $?

# Without a trailer the file goes on in its next volume, with offsets of its own.
printf '0 @I1@ INDI\n1 NAME Ann\n' >family.ged
printf '0 @I2@ INDI\n0 TRLR\n' >family.g00
check "a second volume" "I1 -1 0
I2 0 0" "$("$cli" xref family.ged 2>&1)"

# An id whose closing "@" is missing takes in the next line; it is listed on one line.
printf '0 @I1\n0 @I2@ INDI\n0 TRLR\n' >open.ged
check "control bytes in an id are escaped" 'I1\x0a0  -1 0' "$("$cli" xref open.ged 2>&1)"

printf '0 @I1@ INDI\n' >LAST.GED
check "no trailer and no next volume: reported, the scan ends" "GEDCOM ERROR:  GEDHASH Error Number 410 has occurred
DETAIL: cannot open LAST.G00: No such file or directory
GEDCOM ERROR:  GEDHASH Error Number 412 has occurred
DETAIL: cannot open the next volume LAST.G00: No such file or directory
GEDCOM ERROR:  GEDHASH Error Number 410 has occurred
DETAIL: cannot open LAST.G00: No such file or directory
GEDCOM ERROR:  GEDHASH Error Number 412 has occurred
DETAIL: cannot open the next volume LAST.G00: No such file or directory
GEDCOM ERROR:  GEDHASH Error Number 410 has occurred
DETAIL: cannot open LAST.G00: No such file or directory
GEDCOM ERROR:  GEDHASH Error Number 412 has occurred
DETAIL: cannot open the next volume LAST.G00: No such file or directory
I1 -1 0" "$("$cli" xref LAST.GED 2>&1)"
"$cli" xref LAST.GED >/dev/null 2>&1
check "no trailer exits 1" 1 $?

# More ids than 30,000 bytes hold: the table moves to a temporary file, removed at the end.
awk 'BEGIN { for (i = 1; i <= 3000; i++) printf "0 @I%d@ INDI\n1 NAME A /B/\n", i; print "0 TRLR" }' >many.ged
listed=$("$cli" xref many.ged 2>&1)
check "every id of a large file, in order" "$(awk 'BEGIN { o = 0; for (i = 1; i <= 3000; i++) { printf "I%d -1 %d\n", i, o; o += length("0 @I" i "@ INDI\n1 NAME A /B/\n") } }')" "$listed"
check "no temporary table left" "" "$(ls | grep '^GDH')"

# A line whose level has more than two digits defines nothing.
printf '0 @I1@ INDI\n4294967296 @I2@ INDI\n100 @I3@ INDI\n00 @I4@ INDI\n0 TRLR\n' >levels.ged
check "long levels" "I1 -1 0
I4 -1 47" "$("$cli" xref levels.ged 2>&1)"

# A file of many faults: the first hundred, then how many more.
awk 'BEGIN { for (i = 1; i <= 102; i++) printf "0 @D@ INDI\n"; print "0 TRLR" }' >duplicates.ged
listed=$("$cli" xref duplicates.ged 2>&1 >/dev/null)
check "the first hundred errors" 100 "$(grep -c '^GEDCOM ERROR:  GEDHASH Error Number 406 has occurred$' <<<"$listed")"
check "then the count of the rest" "kinfold-cli xref: 1 more error not shown" "$(tail -n 1 <<<"$listed")"
"$cli" xref duplicates.ged >/dev/null 2>&1
check "many errors exit 1" 1 $?

printf '\xFF\xFE0\x00 \x00H\x00' >wide.ged
check "a UTF-16 file is refused" "kinfold-cli xref: wide.ged is a UTF-16 file; save it as UTF-8 or ANSEL first" \
  "$("$cli" xref wide.ged 2>&1)"
"$cli" xref missing.ged >/dev/null 2>&1
check "a missing file exits 1" 1 $?
check "a missing file is named" "kinfold-cli xref: missing.ged: No such file or directory" "$("$cli" xref missing.ged 2>&1)"
"$cli" xref >/dev/null 2>&1
check "no file exits 2" 2 $?

if [ $failures -ne 0 ]; then exit 1; fi
echo "cli xref: all checks passed"
