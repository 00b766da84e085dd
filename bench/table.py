#!/usr/bin/env python3
"""table.py - prints the benchmark's table from hyperfine's JSON and the peak RSS files.

Usage: table.py RESULTS_DIR
Each case in RESULTS_DIR is CASE.json (one hyperfine run, the first command being
the tool measured) and CASE.rss (one "name<TAB>kilobytes" line per command) and
CASE.title (the heading of the case). Ratios are the first command's median divided
by each command's median, so below 1 means the first is faster.
"""
import json
import pathlib
import sys


def main():
    results = pathlib.Path(sys.argv[1])
    print('| case | command | median ms | mean ± sd ms | first ÷ this | peak RSS MiB |')
    print('|---|---|---:|---:|---:|---:|')
    for case in sorted(results.glob('*.json')):
        rows = json.loads(case.read_text())['results']
        rss = {}
        rss_file = case.with_suffix('.rss')
        if rss_file.exists():
            for line in rss_file.read_text().splitlines():
                name, kb = line.split('\t')
                rss[name] = int(kb) / 1024
        title = case.with_suffix('.title').read_text().strip()
        first = rows[0]['median']
        for i, row in enumerate(rows):
            name = row['command']
            ratio = first / row['median'] if row['median'] > 0 else float('nan')
            print('| {} | `{}` | {:.1f} | {:.1f} ± {:.1f} | {} | {} |'.format(
                title if i == 0 else '', name, row['median'] * 1000, row['mean'] * 1000,
                row['stddev'] * 1000 if row['stddev'] is not None else 0.0,
                '' if i == 0 else '{:.2f}×'.format(ratio),
                '{:.1f}'.format(rss[name]) if name in rss else '?'))


if __name__ == '__main__':
    main()
