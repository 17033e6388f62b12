#!/usr/bin/env bash
# The compare as it grows: for each size, a pair of generated GEDCOM files sharing 30% of their
# persons (seeds 1 and 2), converted and compared with the shipped km.grm and rules by
# kinfold-cli, on every core and on one. Prints per size: each conversion's seconds and peak
# memory, what merely splitting the first file's lines takes (awk) and, with PARSE_GEDCOM=DIR (a
# folder where `npm install parse-gedcom@2.0.1` was run), what an npm GEDCOM parser takes to parse
# it; the compare's seconds and memory with the pairs it scored, and recall and precision against
# the generator's true pairs. Files are made once in WORK and kept, so a second run measures again
# without generating.
# Usage: bench/compare_scaling.sh KINFOLD-CLI WORK [PERSONS...]   (default 10000 30000 100000)
# Needs the shared generator (../shared/tools/gen_gedcom.py, or GENERATOR=...), GNU time and mawk
# (or awk).
set -euo pipefail
cli=$(realpath "$1")
work=$2
shift 2
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 30000 100000)
top=$(cd "$(dirname "$0")/.." && pwd)
generator=${GENERATOR:-$top/../shared/tools/gen_gedcom.py}
awk=$(command -v mawk || command -v awk)
mkdir -p "$work"
cd "$work"

measure() {  # measure COMMAND...: one line of seconds and peak MiB under $label (and pairs a second)
  /usr/bin/time -f "%e %M" -o time.txt "$@" >run.out 2>run.log || { echo "$label failed:"; cat run.log; exit 1; }
  read -r seconds kilobytes <time.txt
  local pairs
  pairs=$(sed -n 's/.*: \([0-9]*\) pairs scored.*/\1/p' run.out)
  printf '  %-22s %8.2f s %6d MiB' "$label" "$seconds" "$((kilobytes / 1024))"
  if [ -n "$pairs" ]; then
    awk -v p="$pairs" -v s="$seconds" 'BEGIN { printf "  %d pairs scored, %.2f million a second", p, (s > 0 ? p / s / 1e6 : 0) }'
  fi
  echo
}

for persons in "${sizes[@]}"; do
  dir=pair$persons
  mkdir -p "$dir"
  if [ ! -f "$dir/b.ged" ]; then
    python3 "$generator" --persons "$persons" --seed 1 -o "$dir/a.ged" 2>/dev/null
    python3 "$generator" --persons "$persons" --seed 2 --overlap-with 1 --overlap 0.3 --truth "$dir/truth.tsv" \
      -o "$dir/b.ged" 2>/dev/null
  fi
  cp "$top/data/km.grm" "$top/data/rules" "$top/data/given-names" "$top/data/submit" "$dir/"
  echo "$persons persons a side"
  (
    cd "$dir"
    label="convert your"; measure "$cli" convert your a.ged --new
    label="convert their"; measure "$cli" convert their b.ged --new
    label="awk split of a.ged"; measure "$awk" '{ level = $1; tag = $2; value = $3 }' a.ged
    if [ -n "${PARSE_GEDCOM:-}" ]; then
      label="npm parse-gedcom"
      measure node --max-old-space-size=16000 -e \
        'require(process.argv[1] + "/node_modules/parse-gedcom").parse(require("fs").readFileSync(process.argv[2], "utf8"))' \
        "$(realpath "$PARSE_GEDCOM")" a.ged
    fi
    label="compare, every core"; measure "$cli" compare
    label="compare, one core"; measure env KINFOLD_THREADS=1 "$cli" compare
    python3 "$top/bench/score_report.py" Out.STD truth.tsv | sed 's/^/  /'
  )
done
