#!/usr/bin/env bash
# The selective keys lose no true pair: a generated pair of files with a known overlap, converted
# and compared with the shipped rules, reports every true pair with selectivesearch that it
# reports without. Skipped (77) when the generator is not beside the project.
set -u
[ -f "$3" ] || { echo "no generator at $3: skipped"; exit 77; }
cli=$(realpath "$1")
data=$(realpath "$2")
generator=$(realpath "$3")
. "$(dirname "$0")/check.sh"
make_work_dir
cd "$work" || exit 1

python3 "$generator" --persons 3000 --seed 11 -o a.ged >/dev/null 2>&1
python3 "$generator" --persons 3000 --seed 12 --overlap-with 11 --overlap 0.4 --truth truth.tsv -o b.ged >/dev/null 2>&1
cp "$data/km.grm" "$data/given-names" "$data/submit" .
"$cli" convert your a.ged --new >/dev/null 2>&1 && "$cli" convert their b.ged --new >/dev/null 2>&1
check "the two conversions" 0 $?

# The pairs of a report as "your-id their-id", one a line.
pairs() {
  tr -d '\r' <Out.STD | awk -F'|' '/Score:/ { n = NR } NR == n + 2 { a = $5 } NR == n + 6 && n { gsub(/ /, "", a); b = $5; gsub(/ /, "", b); print "@" a "@ @" b "@"; n = 0 }' | sort
}
tr -d '\r' <"$data/rules" | grep -v '^selectivesearch$' | sed 's/$/\r/' >rules
"$cli" compare >/dev/null 2>&1
pairs >every.txt
cp "$data/rules" rules
"$cli" compare >/dev/null 2>&1
pairs >selective.txt
tail -n +2 truth.tsv | tr '\t' ' ' | sort >truth.txt

true_every=$(comm -12 every.txt truth.txt | wc -l)
check "true pairs reported by the exhaustive search, and lost by the selective keys" "$true_every 0" \
  "$true_every $(comm -12 every.txt truth.txt | comm -23 - selective.txt | wc -l)"
[ "$true_every" -gt 1000 ] || check "the exhaustive search finds the shared persons" "more than 1000" "$true_every"
grep -q '^selectivesearch' <(tr -d '\r' <"$data/rules") || check "the shipped rules search selectively" yes no
exit $((failures > 0))
