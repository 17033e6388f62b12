#!/usr/bin/env bash
# A user's data survives whatever stops a change: kill -9 at any moment of an --add, a fatal
# GEDCOM error half-way, a full disk, a second writer, a damaged or missing index, a folder that
# cannot be written. After each, the database is as it was before (or complete and consistent)
# and the next run finds no leftovers.
set -u
cli=$1
data=$2
. "$(dirname "$0")/check.sh"
make_work_dir
cd "$work" || exit 1

# N persons of some hundred surnames, each with a birth: a conversion of 40,000 takes a few
# seconds.
make_gedcom() {  # make_gedcom PERSONS FIRST_NAME_SUFFIX
  awk -v n="$1" -v tag="$2" 'BEGIN {
    split("Bar Dor Fen Gil Hol Kam Lin Mor Nes Pol Rud Sat Tov Wel Zim", stem)
    split("berg mann stein hof feld dorf ler ner ski ich sen son ton ley ard", end)
    print "0 HEAD"; print "1 CHAR UTF-8"
    for (i = 1; i <= n; i++) {
      printf "0 @I%d@ INDI\n1 NAME Hans%s%d /%s%s/\n1 SEX M\n1 BIRT\n2 DATE %d MAR 18%02d\n2 PLAC Linz\n",
             i, tag, i, stem[1 + i % 15], end[1 + int(i / 15) % 15], 1 + i % 28, i % 100
    }
    print "0 TRLR" }'
}

fresh_folder() {  # a folder with the program's files and a database of 20 persons
  rm -rf "$work/f" && mkdir "$work/f" && cd "$work/f" || exit 1
  cp "$data/km.grm" "$data/rules" "$data/given-names" "$data/submit" .
  make_gedcom 20 a >small.ged
  "$cli" convert your small.ged --new >/dev/null || echo "setup failed"
}

snapshot() { cat yourDB.STD yourDB.hsh yourDB.SRT submit | md5sum; }

leftovers() { ls | grep -E '\.new$|\.jnl|^GDH' || true; }

make_gedcom 40000 b >"$work/big.ged"

# What a completed --add of big.ged gives, for comparison.
fresh_folder
before=$(snapshot)
"$cli" convert your "$work/big.ged" --add >/dev/null
after_add=$(snapshot)
check "the --add completes" "40020 persons" "$("$cli" check your | grep -o "[0-9]* persons")"

# kill -9 by the clock, and at each step of the commit.
for moment in 0.3 1 2 journal-written files-synced journal-committed renamed; do
  fresh_folder
  if [[ $moment == [0-9]* ]]; then
    "$cli" convert your "$work/big.ged" --add >/dev/null 2>&1 &
    sleep "$moment"
    kill -9 $! 2>/dev/null
    wait $! 2>/dev/null
  else
    KINFOLD_KILL_AT=$moment "$cli" convert your "$work/big.ged" --add >/dev/null 2>&1
  fi
  checked=$("$cli" check your 2>&1)
  check "killed at $moment: the next run finds a sound database" 0 $?
  state=$(snapshot)
  if [[ $state == "$after_add" ]]; then
    check "killed at $moment: complete" "yourDB: 40020 persons" "${checked%%,*}"
  else
    check "killed at $moment: as before" "$before" "$state"
  fi
  check "killed at $moment: no leftovers" "" "$(leftovers)"
done
# The last two moments come after the commit: the change is kept.
check "killed after the commit: the change stands" "$after_add" "$(snapshot)"

# A fatal GEDCOM error after some persons were written: nothing of the file stays.
fresh_folder
before=$(snapshot)
{ make_gedcom 39 c | grep -v TRLR; printf '0 @N1@ NOTE '; head -c 1100000 /dev/zero | tr '\0' x; printf '\n0 TRLR\n'; } >huge.ged
"$cli" convert your huge.ged --add >/dev/null 2>&1
check "a fatal error mid-add: exit status" 255 $?
check "a fatal error mid-add: the database and submit as before" "$before" "$(snapshot)"
check "a fatal error mid-add: no leftovers" "" "$(leftovers)"

# A full disk (here: a file size limit, whose signal is ignored so that the write fails).
fresh_folder
before=$(snapshot)
message=$(trap '' XFSZ; ulimit -f 600; "$cli" convert your "$work/big.ged" --add 2>&1 >/dev/null)
check "disk full during --add: exit status" 255 $?
check "disk full during --add: the cause is named" 1 "$(grep -c 'File too large' <<<"$message")"
check "disk full during --add: as before" "$before" "$(snapshot)"
check "disk full during --add: no leftovers" "" "$(leftovers)"
"$cli" convert your "$work/big.ged" --add >/dev/null
check "and the next --add starts on a whole line" "$after_add" "$(snapshot)"

# A full disk during a compare: 40 x 40 persons of one surname, every pair reported.
fresh_folder
make_gedcom 40 d | sed 's|/[A-Za-z]*/|/Bar/|' >same.ged
"$cli" convert your same.ged --new >/dev/null && "$cli" convert their same.ged >/dev/null
printf '250:A.surname B.surname s=\r\n' >rules
"$cli" compare >/dev/null 2>&1
cp Out.STD previous.STD
printf '250:A.surname B.surname s=\r\n1:A.sex B.sex =\r\n' >rules
message=$(trap '' XFSZ; ulimit -f 100; "$cli" compare 2>&1)
check "disk full during compare: exit status" 255 $?
check "disk full during compare: no 'written'" 0 "$(grep -c written <<<"$message")"
check "disk full during compare: the cause is named" 1 "$(grep -c 'cannot write Out.STD.new: File too large' <<<"$message")"
check "disk full during compare: the previous report stays" "" "$(cmp Out.STD previous.STD 2>&1)"
check "disk full during compare: no leftovers" "" "$(leftovers)"

# Two writers at once: the second is refused, the first completes.
fresh_folder
"$cli" convert your "$work/big.ged" --add >/dev/null 2>&1 &
first=$!
sleep 0.5
message=$("$cli" convert your small.ged --add 2>&1 >/dev/null)
check "a second writer: exit status" 255 $?
check "a second writer: the message" "yourDB is in use by another Kinfold program: try again when it is done." "$message"
message=$("$cli" convert their small.ged 2>&1 >/dev/null)
check "a conversion into the other database waits for submit" \
  "submit is in use by another Kinfold program (a conversion): try again when it is done." "$message"
wait $first
check "the first writer completes" 0 $?
check "with every person once" "$after_add" "$(snapshot)"

# Damaged and missing indexes are reported with their repair, and never rewritten.
fresh_folder
cp yourDB.STD theirDB.STD && cp yourDB.hsh theirDB.hsh && cp yourDB.SRT theirDB.SRT
printf '\x02' | dd of=theirDB.hsh bs=1 seek=15 conv=notrunc 2>/dev/null  # the bucket count
damaged=$(md5sum theirDB.hsh)
message=$("$cli" compare 2>&1 >/dev/null)
check "a damaged header: exit status" 255 $?
check "a damaged header: the file and the repair" \
  "theirDB.hsh is damaged (its header gives 2 buckets, not 101): 'kinfold-cli reindex their' repairs it" "$message"
check "a damaged header: the index is left as it is" "$damaged" "$(md5sum theirDB.hsh)"
"$cli" reindex their >/dev/null
check "reindex repairs it" "" "$("$cli" compare 2>&1 >/dev/null)"
for missing in theirDB.hsh theirDB.SRT; do
  mv "$missing" aside
  message=$("$cli" compare 2>&1 >/dev/null)
  check "$missing missing: exit status" 255 $?
  check "$missing missing: the message" "$missing is missing beside theirDB.STD: 'kinfold-cli reindex their' repairs it" "$message"
  check "$missing missing: not made" "" "$(ls "$missing" 2>/dev/null)"
  mv aside "$missing"
done
# The first entry of the first chain gets more data than its slot holds.
read -r bucket at < <("$cli" table theirDB.hsh | sed -n 's/^bucket \([0-9]*\) at \([0-9]*\):$/\1 \2/p' | head -n 1)
printf '\xff' | dd of=theirDB.hsh bs=1 seek=$((at + 2)) conv=notrunc 2>/dev/null
damaged=$(snapshot; md5sum theirDB.*)
message=$("$cli" convert their small.ged --add 2>&1 >/dev/null)
check "a damaged chain refuses an --add" \
  "theirDB.hsh is damaged (bucket $bucket, offset $at: an entry's key and data are larger than its slot): 'kinfold-cli reindex their' repairs it" \
  "$message"
check "and changes nothing" "$damaged" "$(snapshot; md5sum theirDB.*)"

# --new with a submit file that cannot hand out a number keeps the old database.
fresh_folder
before=$(snapshot)
for broken in empty full; do
  cp submit submit.good
  if [[ $broken == empty ]]; then : >submit; else printf '999999 ' | dd of=submit bs=1 seek=534 conv=notrunc 2>/dev/null; fi
  broken_submit=$(md5sum submit)
  "$cli" convert your small.ged --new >/dev/null 2>&1
  check "--new with a $broken submit: exit status" 255 $?
  check "--new with a $broken submit: submit as it was" "$broken_submit" "$(md5sum submit)"
  mv submit.good submit
  check "--new with a $broken submit: the old database stays" "$before" "$(snapshot)"
done

# A folder that cannot be written in: reindex refuses and changes nothing, however often.
fresh_folder
chmod a+w yourDB.* && chmod a+rx "$work" "$work/f" && chmod a-w "$work/f"
as_other_user=()
if [[ $(id -u) == 0 ]]; then as_other_user=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi
before=$(snapshot)
for run in 1 2; do
  message=$("${as_other_user[@]}" "$cli" reindex your 2>&1 >/dev/null)
  check "reindex in a read-only folder, run $run: exit status" 255 $?
  check "reindex in a read-only folder, run $run: the reason" 1 "$(grep -c 'Permission denied' <<<"$message")"
  check "reindex in a read-only folder, run $run: nothing changed" "$before" "$(snapshot)"
done
chmod u+w "$work/f"

exit $((failures > 0))
