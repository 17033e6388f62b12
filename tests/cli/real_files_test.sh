#!/usr/bin/env bash
# Every real GEDCOM file beside the project converts, whatever its character set and damage: exit
# 0, a .STD file of valid UTF-8, and the UTF-16 copies of 555SAMPLE.GED give its persons. Skipped
# (77) when the folder of real files is not there.
set -u
[ -d "$3" ] || { echo "no real GEDCOM files at $3: skipped"; exit 77; }
cli=$(realpath "$1")
data=$(realpath "$2")
real=$(realpath "$3")
. "$(dirname "$0")/check.sh"
make_work_dir
cd "$work" || exit 1
cp "$data/km.grm" "$data/given-names" "$data/submit" .

for file in "$real"/*.ged "$real"/*.GED; do
  name=$(basename "$file")
  "$cli" convert your "$file" --new >/dev/null 2>"$name.err"
  check "$name converts" 0 $?
  python3 -c 'import sys; open(sys.argv[1], "rb").read().decode("utf-8")' yourDB.STD 2>/dev/null
  check "$name: the database is UTF-8" 0 $?
  cp yourDB.STD "$name.STD"
done

# A person's line without its submitter number (each conversion has its own).
persons() { cut -d'|' -f1-4,6- "$1"; }
for wide in 555SAMPLE16LE.GED 555SAMPLE16BE.GED; do
  [ -f "$wide.STD" ] && check "$wide holds the persons of 555SAMPLE.GED" "$(persons 555SAMPLE.GED.STD)" "$(persons "$wide.STD")"
done
check "Queen.ged: every person" 4683 "$(wc -l <Queen.ged.STD)"

exit $((failures > 0))
