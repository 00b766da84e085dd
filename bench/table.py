#!/usr/bin/env python3
"""table.py - prints the benchmark's table from hyperfine's JSON and the peak RSS files.

Usage: table.py RESULTS_DIR
Each case in RESULTS_DIR is CASE.N.json (hyperfine's results of round N, the first
command being the tool measured), CASE.rss (one "name<TAB>kilobytes" line per
command) and CASE.title (the heading of the case). The times of all rounds are
taken together. Ratios are the first command's median divided by each command's
median, so below 1 means the first is faster.
"""
import json
import pathlib
import statistics
import sys


def main():
    results = pathlib.Path(sys.argv[1])
    print('| case | command | median ms | mean ± sd ms | first ÷ this | peak RSS MiB |')
    print('|---|---|---:|---:|---:|---:|')
    for title_file in sorted(results.glob('*.title')):
        times = {}
        for round_file in sorted(title_file.parent.glob(title_file.stem + '.*.json')):
            for row in json.loads(round_file.read_text())['results']:
                times.setdefault(row['command'], []).extend(row['times'])
        rss = {}
        rss_file = title_file.with_suffix('.rss')
        if rss_file.exists():
            for line in rss_file.read_text().splitlines():
                name, kb = line.split('\t')
                rss[name] = int(kb) / 1024
        title = title_file.read_text().strip()
        first = None
        for name, t in times.items():
            median = statistics.median(t)
            sd = statistics.stdev(t) if len(t) > 1 else 0.0
            ratio = '' if first is None else '{:.2f}×'.format(first / median)
            print('| {} | `{}` | {:.1f} | {:.1f} ± {:.1f} | {} | {} |'.format(
                title if first is None else '', name, median * 1000, statistics.mean(t) * 1000,
                sd * 1000, ratio, '{:.1f}'.format(rss[name]) if name in rss else '?'))
            if first is None:
                first = median

if __name__ == '__main__':
    main()
