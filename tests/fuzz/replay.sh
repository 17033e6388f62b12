#!/usr/bin/env bash
# Runs a fuzz harness once over every file of its corpus directory; fails when any of them
# crashes it. Usage: replay.sh HARNESS CORPUS_DIR
set -euo pipefail
harness=$1
corpus=$2
shopt -s nullglob
files=("$corpus"/*)
if [[ ${#files[@]} -eq 0 ]]; then
  echo "no corpus files in $corpus" >&2
  exit 1
fi
# An input that ends the program unwinds past heap memory on purpose: no leak reports (the
# harnesses check themselves that a finished input leaves nothing open).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
"$harness" "${files[@]}" 2>&1 | tail -n 40
exit "${PIPESTATUS[0]}"
