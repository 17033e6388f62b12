# What the command-line tests share. Source it; then check NAME EXPECTED ACTUAL for each
# expectation, and exit with the failures' verdict at the end.
failures=0
check() {  # check NAME EXPECTED ACTUAL
  [ "$2" == "$3" ] || { printf 'FAIL %s\n--- expected\n%s\n--- actual\n%s\n' "$1" "$2" "$3"; failures=$((failures + 1)); }
}

make_work_dir() {  # $work: a fresh directory, removed at the end
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}
