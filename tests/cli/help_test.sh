#!/usr/bin/env bash
# kinfold-cli --help and COMMAND --help: every command is described with each of its options and
# its exit statuses, the manual page names the same commands and options, and usage errors exit 2
# with the usage on standard error.
set -u
cli=$1
manual=$2
. "$(dirname "$0")/check.sh"
make_work_dir
cd "$work" || exit 1

commands="code table xref records convert match compare decisions decide reindex check"

for flag in --help -h; do
  "$cli" $flag >out 2>err
  check "$flag exits 0" 0 $?
  check "$flag writes nothing on standard error" "" "$(cat err)"
  check "$flag lists every command" "$commands" \
    "$(sed -n '/^commands:/,/^$/p' out | grep -oE '^  [a-z]+' | xargs)"
done
for section in "data files:" "environment:" "exit status:" "KINFOLD_THREADS" "KINFOLD_PART_BYTES" "KINFOLD_DATA_DIR"; do
  grep -qF -- "$section" out || check "--help names $section" "named" "missing"
done

# The manual page, rendered as man shows it: groff's escapes and hyphenation stripped.
if command -v groff >/dev/null; then
  page=$(groff -man -Tutf8 -rHY=0 -P-cbou "$manual" 2>&1 | sed 's/‐/-/g')
else
  page=$(cat "$manual")
fi

for command in $commands; do
  "$cli" $command --help >help 2>err
  check "$command --help exits 0" 0 $?
  check "$command --help writes nothing on standard error" "" "$(cat err)"
  check "$command -h is --help" "$(cat help)" "$("$cli" $command -h 2>&1)"
  usage=$(head -n 1 help)
  case $usage in "usage: kinfold-cli $command"*) ;; *) check "$command --help begins with its usage" "usage: kinfold-cli $command ..." "$usage" ;; esac
  # Every option of the synopsis is explained under the arguments, and named in the manual.
  for option in $(grep -oE -- '--[a-z]+' <<<"$usage" | sort -u); do
    sed -n '/^arguments:/,/^$/p' help | grep -qE -- "^  $option( |$)" ||
      check "$command --help explains $option" "explained" "missing"
    grep -qF -- "$option" <<<"$page" || check "the manual names $command $option" "named" "missing"
  done
  for status in 0 2; do
    sed -n '/^exit status:/,$p' help | grep -qE "^  $status " || check "$command --help gives exit status $status" "given" "missing"
  done
  grep -qE "^ +$command( |$)" <<<"$page" || check "the manual describes $command" "described" "missing"
  # Wrapped to the terminal's width; only the usage line may run longer.
  check "$command --help fits 79 columns" "" "$(tail -n +2 help | awk 'length > 79')"
done

# --help is taken as such wherever a command would take it for a name or a file.
check "code --help is not coded" "usage: kinfold-cli code NAME... | -" "$("$cli" code --help | head -n 1)"
check "nothing written by a help" "" "$(ls | grep -vE '^(out|err|help)$')"

check "--version" "kinfold-cli " "$("$cli" --version | grep -oE '^kinfold-cli ')"

# Usage errors: status 2, the usage on standard error, nothing on standard output.
while IFS='|' read -r name arguments expected; do
  # shellcheck disable=SC2086
  "$cli" $arguments >out 2>err
  check "$name: exit status" 2 $?
  check "$name: nothing on standard output" "" "$(cat out)"
  grep -qF -- "$expected" err || check "$name: standard error" "$expected" "$(cat err)"
done <<'EOF'
no command||usage: kinfold-cli COMMAND [ARGUMENTS]
unknown command|frobnicate|kinfold-cli: unknown command 'frobnicate'
unknown command's usage|frobnicate|usage: kinfold-cli COMMAND [ARGUMENTS]
unknown option|compare --frobnicate|usage: kinfold-cli compare [--threshold N]
threshold without a number|compare --threshold|usage: kinfold-cli compare [--threshold N]
threshold out of range|compare --threshold 40000|usage: kinfold-cli compare [--threshold N]
convert's third argument|convert your x.ged --old|usage: kinfold-cli convert your|their FILE.GED [--add|--new]
convert's side|convert mine x.ged|'kinfold-cli convert --help' tells more
reindex without a side|reindex|usage: kinfold-cli reindex your|their
table without a file|table|usage: kinfold-cli table FILE
EOF

if [ $failures -ne 0 ]; then exit 1; fi
echo "cli help: all checks passed"
