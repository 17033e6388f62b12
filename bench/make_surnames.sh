#!/usr/bin/env bash
# Writes the surnames of a synthetic GEDCOM file of N persons, one a line, for
# KINFOLD_SURNAMES=FILE bench_name_code. Needs the shared GEDCOM generator.
# Usage: bench/make_surnames.sh N OUTPUT [GENERATOR]
set -euo pipefail
count=$1 output=$2
generator=${3:-$(dirname "$0")/../../shared/tools/gen_gedcom.py}
python3 "$generator" --persons "$count" --seed 7 -o - \
  | sed -n 's/^1 NAME [^/]*\/\([^/]*\)\/.*/\1/p' >"$output"
wc -l <"$output"
