#!/usr/bin/env python3
"""table.py - prints the benchmark's table from hyperfine's JSON and the peak RSS files,
then the goals with their ratios and the worst of them.

Usage: table.py RESULTS_DIR
Each case in RESULTS_DIR is CASE.N.json (hyperfine's results of round N, the first
command being the tool measured), CASE.rss (one "name<TAB>kilobytes" line per
command), CASE.private (the first command's largest private memory and mapped file
pages in KiB, "private<TAB>mapped", where measured), CASE.title (the heading of the
case) and CASE.goals (one "name<TAB>limit"
line per goal: the first command's median divided by the median of the command whose
name is name, or begins with name and a blank, is at most limit). The times of all
rounds are taken together. Ratios are the first command's median divided by each
command's median, so below 1 means the first is faster. Every case also has the goal
that the first command's private memory (its peak RSS where that is not measured)
is at most RSS_LIMIT_MIB.
"""
import json
import pathlib
import statistics
import sys


RSS_LIMIT_MIB = 2.0


def main():
    results = pathlib.Path(sys.argv[1])
    goals = []
    print('| case | command | median ms | mean ± sd ms | first ÷ this | peak RSS MiB '
          '| private / mapped MiB |')
    print('|---|---|---:|---:|---:|---:|---:|')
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
        private = None
        private_file = title_file.with_suffix('.private')
        if private_file.exists() and private_file.read_text().strip():
            private = [int(kb) / 1024 for kb in private_file.read_text().split()]
        title = title_file.read_text().strip()
        first = None
        for name, t in times.items():
            median = statistics.median(t)
            sd = statistics.stdev(t) if len(t) > 1 else 0.0
            ratio = '' if first is None else '{:.2f}×'.format(first / median)
            memory = ('{:.2f} / {:.1f}'.format(*private) if private and first is None else '')
            print('| {} | `{}` | {:.1f} | {:.1f} ± {:.1f} | {} | {} | {} |'.format(
                title if first is None else '', name, median * 1000, statistics.mean(t) * 1000,
                sd * 1000, ratio, '{:.1f}'.format(rss[name]) if name in rss else '?', memory))
            if first is None:
                first = median
                first_name = name
        goal_file = title_file.with_suffix('.goals')
        if goal_file.exists():
            for line in goal_file.read_text().splitlines():
                want, limit = line.split('\t')
                for name, t in times.items():
                    if name == want or name.startswith(want + ' '):
                        goals.append((title, name, first / statistics.median(t), float(limit)))
        if private:
            goals.append((title, 'private MiB', private[0], RSS_LIMIT_MIB))
        elif first_name in rss:
            goals.append((title, 'peak RSS MiB', rss[first_name], RSS_LIMIT_MIB))
    print()
    print('| case | against | ratio | goal | |')
    print('|---|---|---:|---:|---|')
    for title, name, ratio, limit in goals:
        print('| {} | {} | {:.2f} | ≤ {:.2f} | {} |'.format(
            title, name if name.endswith('MiB') else '`{}`'.format(name), ratio, limit,
            'met' if ratio <= limit else 'missed'))
    if goals:
        title, name, ratio, limit = max(goals, key=lambda g: g[2] / g[3])
        print()
        print('worst: {}, against {}: {:.2f} for a goal of {:.2f} ({:.0f} % of it)'.format(
            title, name, ratio, limit, 100 * ratio / limit))

if __name__ == '__main__':
    main()
