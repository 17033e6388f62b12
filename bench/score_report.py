#!/usr/bin/env python3
"""How well a report finds the true pairs of a synthetic pair of GEDCOM files.

    score_report.py Out.STD truth.tsv

truth.tsv is the list of true pairs the shared GEDCOM generator writes (--truth); each reported
pair is named by the record ids in the two persons' lines. Prints the true pairs found, the
false pairs reported and the true pairs missed.
"""
import sys


def reported_pairs(report_path):
    lines = open(report_path, 'rb').read().decode('utf-8', 'replace').split('\r\n')
    pairs = set()
    for i, line in enumerate(lines):
        if 'Score:' in line and i + 6 < len(lines):
            # A pair's block: your person's line two below the score, theirs four further on;
            # the fifth column of each is the record id.
            yours = lines[i + 2].split('|')[4].strip()
            theirs = lines[i + 6].split('|')[4].strip()
            pairs.add((yours, theirs))
    return pairs


def true_pairs(truth_path):
    pairs = set()
    for line in open(truth_path):
        fields = line.split()
        if len(fields) >= 2 and fields[0] != 'id_a':
            pairs.add((fields[0].strip('@'), fields[1].strip('@')))
    return pairs


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[2].strip())
    reported = reported_pairs(sys.argv[1])
    truth = true_pairs(sys.argv[2])
    print(f'true pairs found {len(reported & truth)} of {len(truth)}, '
          f'false pairs {len(reported - truth)}, missed {len(truth - reported)}')


if __name__ == '__main__':
    main()
