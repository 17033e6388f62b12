#!/usr/bin/env bash
# cmake --install of a build into a temporary prefix: the programs, the manual pages, the shipped
# data files and the README land in their places and nothing else does; the installed programs,
# run from an empty folder, find the installed data files; a folder's own copy still wins.
set -u
build=$1
top=$2
built_cli=$3
. "$top/tests/desktop/tmux_driver.sh"
enter_work_dir
# The installed programs find their data beside their own folder, not through the tests' setting.
unset KINFOLD_DATA_DIR

prefix=$(pwd -P)/prefix
cmake --install "$build" --prefix "$prefix" >install.log 2>&1
check "cmake --install succeeds" 0 $?
data=$prefix/share/kinfold
check "the programs, and only they, in bin/" "kinfold kinfold-cli" "$(ls "$prefix/bin" | xargs)"
check "the manual pages" "kinfold-cli.1 kinfold.1" "$(ls "$prefix/share/man/man1" | xargs)"
check "the data files" "KINFOLD.HLP given-names km.grm rules samples submit" "$(LC_ALL=C ls "$data" | xargs)"
for file in KINFOLD.HLP given-names km.grm rules submit samples/mueller-weber.ged samples/mueller-maier.ged; do
  cmp -s "$top/data/$file" "$data/$file" || check "$file installed as shipped" "the same bytes" "different"
done
check "the README" "README.md" "$(ls "$prefix/share/doc/kinfold")"
check "nothing else: no libraries, headers, tests or benchmarks" "bin share" "$(ls "$prefix" | xargs)"

# The whole road from an empty folder, with nothing but the installed files.
mkdir empty && cd empty || exit 1
yours=$data/samples/mueller-weber.ged
theirs=$data/samples/mueller-maier.ged
"$prefix/bin/kinfold-cli" match "$yours" "$theirs" >report 2>err
check "installed match from an empty folder" 0 $?
check "the twelve shared persons are reported" 12 "$(grep -c 'Score' report)"
check "the submit template is copied, and said so" \
  "kinfold-cli match: note: submit was not in the current directory: a copy of $data/submit is put there
$yours: 17 persons converted (0 warnings)
$theirs: 16 persons converted (0 warnings)" "$(cat err)"
check "the installed template is not changed" "" "$(cmp "$top/data/submit" "$data/submit")"
check "the folder's submit holds the two files' submitters" 2 "$(grep -cE '^0 @S[0-9]+@ SUBM' submit)"
check "no other shipped file is copied" "" "$(ls | grep -xE 'km.grm|rules|given-names|KINFOLD.HLP')"

# The same report as the built program's beside copies of the shipped files.
mkdir ../reference && (cd ../reference && cp "$top"/data/{km.grm,rules,given-names,submit} . &&
  KINFOLD_DATA_DIR=/nonexistent "$built_cli" match "$yours" "$theirs" >report 2>/dev/null)
check "the report is the one made with the files beside it" "" "$(diff report ../reference/report)"

# A folder's own file wins over the installed one.
printf 'threshhold 30000\r\n50:A.surname B.surname s=\r\n' >rules
"$prefix/bin/kinfold-cli" compare >/dev/null 2>&1
check "compare under the folder's own rules" "0" "$(grep -c 'Score' Out.STD)"
rm rules

# KINFOLD_DATA_DIR replaces the installed folder.
mkdir ../other && cd ../other || exit 1
KINFOLD_DATA_DIR=$work/nowhere "$prefix/bin/kinfold-cli" match "$yours" "$theirs" >/dev/null 2>err
check "KINFOLD_DATA_DIR naming no folder: exit status" 255 $?
check "KINFOLD_DATA_DIR naming no folder: the message" \
  'kinfold-cli match: the file "km.grm" is not in the current directory (it ships in data/)' "$(cat err)"
check "KINFOLD_DATA_DIR naming no folder: nothing written" "err" "$(ls)"
check "--help names the installed folder" 1 "$("$prefix/bin/kinfold-cli" --help | grep -cF " $data.")"
cd "$work" || exit 1

# The manual pages render without a warning.
for page in kinfold kinfold-cli; do
  check "$page.1 renders without warnings" "" "$(groff -man -Tutf8 -ww -z "$prefix/share/man/man1/$page.1" 2>&1)"
  if command -v man >/dev/null; then
    MANWIDTH=80 man -l "$prefix/share/man/man1/$page.1" >page 2>warnings
    check "man -l $page.1" 0 $?
    check "man -l $page.1: no warnings" "" "$(cat warnings)"
    grep -qE "^NAME" page || check "man -l $page.1 shows its NAME section" "shown" "$(head page)"
  fi
done

# The installed desktop: --help and --version without a terminal, and F1 help from the installed
# help file in an empty folder.
"$prefix/bin/kinfold" --help </dev/null >out 2>&1
check "kinfold --help exits 0" 0 $?
check "kinfold --help shows the usage" "usage: kinfold [--help | --version]" "$(head -n 1 out)"
check "kinfold --version" "kinfold " "$(TERM=dumb "$prefix/bin/kinfold" --version </dev/null | grep -oE '^kinfold ')"
mkdir desk && cd desk || exit 1
start_app "$prefix/bin/kinfold"
expect_screen "the installed desktop starts" "F1 Help"
send F1
expect_screen "F1 shows the installed help file's topic" "Kinfold compares two GEDCOM family files"
send Escape
sleep 0.6
send M-x
expect_screen "Alt-X ends the installed desktop" "EXIT=0"
finish "install"
