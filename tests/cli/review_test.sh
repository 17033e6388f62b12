#!/usr/bin/env bash
# The review of the pairs from the shell: the evidence file a compare writes beside its report,
# the GEDCOM file each person came from, decisions that later compares apply, a damaged decisions
# file, and the pairs exported in every format and read back.
set -u
cli=$1
data=$2
. "$(dirname "$0")/check.sh"
make_work_dir
cd "$work" || exit 1
cp "$data/given-names" .

# Two hand-made databases whose persons came from mine.ged and theirs.ged.
printf 'SCHMIDT|1|0|Johann|1|I1|M|1 JAN 1800|Ulm|||SCHMIDT|KOCH||||HUBER|Anna|1825|Ulm|||\r\nJONES|0|0|Mary|1|I2|F|1802|York|||JONES|||||\r\n' >yourDB.STD
printf 'SMITH|0|0|John|2|P7|M|1 JAN 1800|Ulm|||SMITH|KOCH||||\r\nJONES|0|0|Mary|2|P9|F|1812|York||||||||\r\n' >theirDB.STD
printf 'KINFOLD SOURCES 1\n0\tmine.ged\n' >yourDB.src
printf 'KINFOLD SOURCES 1\n0\ttheirs.ged\n' >theirDB.src
printf 'threshhold 50\r\n50:A.surname B.surname s=\r\n30:A.givenName B.givenName g=\r\n-20:A.birthDate B.birthDate d!\r\n' >rules
"$cli" reindex your >/dev/null && "$cli" reindex their >/dev/null
"$cli" compare >/dev/null 2>&1
check "compare exit status" 0 $?
T=$'\t'
check "the evidence of every pair, byte for byte" \
"score${T}decision${T}your_file${T}your_id${T}their_file${T}their_id${T}rules${T}your_person${T}their_person
80${T}undecided${T}mine.ged${T}I1${T}theirs.ged${T}P7${T}50:A.surname B.surname s=\\n30:A.givenName B.givenName g=${T}SCHMIDT|1|0|Johann|1|I1|M|1 JAN 1800|Ulm|||SCHMIDT|KOCH||||HUBER|Anna|1825|Ulm|||${T}SMITH|0|0|John|2|P7|M|1 JAN 1800|Ulm|||SMITH|KOCH||||
60${T}undecided${T}mine.ged${T}I2${T}theirs.ged${T}P9${T}50:A.surname B.surname s=\\n30:A.givenName B.givenName g=\\n-20:A.birthDate B.birthDate d!${T}JONES|0|0|Mary|1|I2|F|1802|York|||JONES|||||${T}JONES|0|0|Mary|2|P9|F|1812|York||||||||" \
  "$(cat Out.tsv)"

# Without .src files the persons are named by their databases.
mv yourDB.src mine.src
"$cli" compare >/dev/null 2>&1
check "a database without sources names its persons" "yourDB${T}I1" "$(sed -n 2p Out.tsv | cut -f3,4)"
mv mine.src yourDB.src
"$cli" compare >/dev/null 2>&1

# Decisions: a Not same pair is not reported again; a Same pair is marked.
check "decide not same" "mine.ged I2 and theirs.ged P9: Not same" "$("$cli" decide not-same I2 P9 2>&1)"
check "decide same" "mine.ged I1 and theirs.ged P7: Same" "$("$cli" decide same I1 P7 2>&1)"
"$cli" decide same I9 P9 >/dev/null 2>&1
check "a pair the last compare did not report" 1 $?
"$cli" decide perhaps I1 P7 >/dev/null 2>&1
check "an unknown decision is a usage error" 2 $?
check "the decisions listed" "Same      mine.ged I1 (Johann SCHMIDT)  =  theirs.ged P7 (John SMITH)
Not same  mine.ged I2 (Mary JONES)  =  theirs.ged P9 (Mary JONES)" "$("$cli" decisions)"
"$cli" compare >/dev/null 2>&1
check "the Not same pair is gone from the report" "               *************** (Score: 80) ***************" \
  "$(tr -d '\r' <Out.STD | grep Score)"
check "and from the evidence; the Same pair is marked" "80${T}same${T}mine.ged${T}I1" "$(sed 1d Out.tsv | cut -f1-4)"

# The files compared the other way round meet the same decisions.
for f in STD hsh SRT src; do mv "yourDB.$f" "swap.$f"; mv "theirDB.$f" "yourDB.$f"; mv "swap.$f" "theirDB.$f"; done
"$cli" compare >/dev/null 2>&1
check "decisions apply with the sides swapped" "80${T}same${T}theirs.ged${T}P7" "$(sed 1d Out.tsv | cut -f1-4)"
for f in STD hsh SRT src; do mv "yourDB.$f" "swap.$f"; mv "theirDB.$f" "yourDB.$f"; mv "swap.$f" "theirDB.$f"; done

# Every export format, read back by another program.
"$cli" decide undecided I2 P9 >/dev/null
"$cli" compare --format tsv --output pairs.tsv >/dev/null 2>&1
check "tsv export is the evidence file" "$(cat Out.tsv)" "$(cat pairs.tsv)"
check "json export" "80 same I1 P7 Johann 2 John
60 undecided I2 P9 Mary 3 -20" "$("$cli" compare --format json 2>/dev/null | python3 -c '
import json, sys
for p in json.load(sys.stdin):
    print(p["score"], p["decision"], p["your"]["id"], p["their"]["id"], p["your"]["fields"]["Given name"],
          len(p["rules"]), p["rules"][-1]["weight"] if len(p["rules"]) == 3 else p["their"]["fields"]["Given name"])')"
check "the summary goes to standard error when the pairs go to standard output" "Out.STD written: 2 pairs scored" \
  "$("$cli" compare --format csv 2>&1 >/dev/null)"
check "csv export" "80|mine.ged|SCHMIDT|Ulm|2
60|mine.ged|JONES|York|3" "$("$cli" compare --format csv 2>/dev/null | python3 -c '
import csv, sys
for row in csv.DictReader(sys.stdin):
    print(row["score"], row["your_file"], row["your_surname"], row["their_birth_place"], len(row["rules"].splitlines()), sep="|")')"
"$cli" compare --format html --output pairs.html >/dev/null 2>&1
check "html export" "pairs 2 scores 80,60 conflict rows 1" "$(python3 -c '
from html.parser import HTMLParser
class Page(HTMLParser):
    pairs, scores, conflicts = 0, [], 0
    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "tr" and attrs.get("class") == "pair":
            self.pairs += 1
            self.scores.append(attrs["data-score"])
        if tag == "tr" and attrs.get("class") == "conflict":
            self.conflicts += 1
page = Page()
page.feed(open("pairs.html", encoding="utf-8").read())
print("pairs", page.pairs, "scores", ",".join(page.scores), "conflict rows", page.conflicts)')"
"$cli" compare --format xml >/dev/null 2>&1
check "an unknown format is a usage error" 2 $?

# A damaged decisions file stops the compare and stays as it was, and so does the last report.
printf 'same\tmine.ged\tI1\n' >decisions.tsv
cp Out.STD last.STD
message=$("$cli" compare 2>&1 >/dev/null)
check "a damaged decisions file fails the compare" 255 $?
check "the message names the file and the line" "decisions.tsv is damaged at line 1" \
  "$(grep -o 'decisions.tsv is damaged at line 1' <<<"$message")"
check "the damaged file is left alone" "$(printf 'same\tmine.ged\tI1')" "$(cat decisions.tsv)"
cmp -s Out.STD last.STD
check "the last report is kept" 0 $?
"$cli" decisions >/dev/null 2>&1
check "decisions lists nothing from a damaged file" 1 $?
rm decisions.tsv

# A conversion notes which GEDCOM file its persons came from; an --add adds a line.
mkdir convert && cd convert || exit 1
cp "$data/km.grm" "$data/submit" "$data/given-names" .
"$cli" convert your "$data/samples/mueller-weber.ged" --new >/dev/null 2>&1
first=$(stat -c %s yourDB.STD)
"$cli" convert your "$data/samples/mueller-maier.ged" --add >/dev/null 2>&1
check "the sources of a database" "KINFOLD SOURCES 1
0${T}mueller-weber.ged
${first}${T}mueller-maier.ged" "$(cat yourDB.src)"
# A person of the file added is named by that file: the first person after the first file's last.
cp "$data/rules" .
"$cli" convert their "$data/samples/mueller-maier.ged" --new >/dev/null 2>&1
"$cli" compare >/dev/null 2>&1
check "each person named by the file it came from" "mueller-maier.ged${T}P1${T}mueller-maier.ged${T}P1" \
  "$(cut -f3-6 Out.tsv | grep -m1 "^mueller-maier.ged${T}P1${T}")"

exit $((failures > 0))
