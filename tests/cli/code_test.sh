#!/usr/bin/env bash
# kinfold-cli code: names from the command line and from standard input, and usage errors.
set -u
cli=$1
. "$(dirname "$0")/check.sh"

check "names from arguments" $'645740\n763500\n079600\n------\n596000' \
  "$("$cli" code MOSKOWITZ "van Dyke" "O'Brien" 123 Černá)"

check "names from standard input, CR LF and LF lines, empty line, no final line end" \
  $'463000\n294795\n------\n689000' \
  "$(printf 'smith\r\nStraßburg\n\nMüller' | "$cli" code -)"

"$cli" code >/dev/null 2>&1
check "code without names exits 2" 2 $?

usage=$("$cli" frobnicate 2>&1 >/dev/null)
status=$?
check "unknown command exits 2" 2 $status
case $usage in *"usage: kinfold-cli"*) ;; *) check "unknown command prints usage" "usage text" "$usage" ;; esac

"$cli" >/dev/null 2>&1
check "no command exits 2" 2 $?

if [ $failures -ne 0 ]; then exit 1; fi
echo "cli code: all checks passed"
