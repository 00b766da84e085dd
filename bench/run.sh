#!/bin/sh
# run.sh - times LINEPICK against ripgrep, GNU grep and wc -l, and TABSCAN against cat.
#
# Usage: bench/run.sh [LIST_BYTES]
# Builds both tools in Release in build/bench, writes its input files into
# bench/data (about 1.3 GB; kept for the next run), runs every case with
# hyperfine (all commands of a case in one run, one after the other, output to
# a file) and prints a table of medians, ratios and peak RSS, which it also keeps
# in bench/data/results.md. LIST_BYTES sets the size of the large list
# (default 1 GiB).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
data=$root/bench/data
build=$root/build/bench
results=$data/results
list_bytes=${1:-1073741824}
rounds=3

# The programs measured against, installed when missing.
sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
missing=
command -v rg >/dev/null 2>&1 || missing="$missing ripgrep"
command -v hyperfine >/dev/null 2>&1 || missing="$missing hyperfine"
[ -x /usr/bin/time ] || missing="$missing time"
if [ -n "$missing" ]; then
    echo "installing:$missing"
    $sudo apt-get update
    # shellcheck disable=SC2086
    $sudo apt-get install -y $missing
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
linepick=$build/bin/linepick
tabscan=$build/bin/tabscan
c++ -O2 -o "$build/make_data" "$root/bench/make_data.cpp"

mkdir -p "$data/MHS/MAIL/PUBLIC" "$data/work" "$results"
rm -f "$results"/*
make_list() { # size path: writes the list unless it is there at that size (plus a line)
    size=$(stat -c %s "$2" 2>/dev/null || echo 0)
    [ "$size" -ge "$1" ] && [ "$size" -lt $(($1 + 4096)) ] || "$build/make_data" list "$1" "$2"
}
make_list "$list_bytes" "$data/list-large.txt"
make_list 10000000 "$data/list-10m.txt"
make_list 100000 "$data/list-100k.txt"
netdir=$data/MHS/MAIL/PUBLIC/NETDIR.TAB
[ "$(stat -c %s "$netdir" 2>/dev/null || echo 0)" -eq 128000000 ] ||
    "$build/make_data" netdir 1000000 "$netdir"
# Read them all once, so that every run finds them in the page cache.
cat "$data"/list-*.txt "$netdir" >/dev/null

cd "$data/work"

# case_run ID TITLE RUNS NAME1 CMD1 NAME2 CMD2 ...: the commands in turn, in rounds of
# one hyperfine run each (ROUNDS of them, RUNS runs of each command in all), so that
# a machine that gets slower or faster meanwhile affects all of them alike; then each
# command once more under GNU time for its peak RSS.
case_run() {
    id=$1 title=$2 runs=$3
    shift 3
    echo "$title" >"$results/$id.title"
    set -- "$@"
    args=
    n=0
    while [ $# -ge 2 ]; do
        n=$((n + 1))
        eval "name_$n=\$1 cmd_$n=\$2"
        shift 2
    done
    i=1
    set --
    while [ $i -le $n ]; do
        eval "set -- \"\$@\" -n \"\$name_$i\" \"\$cmd_$i\""
        i=$((i + 1))
    done
    # Output files are removed before each run: truncating a large one costs more
    # than the search. grep ends with status 1 when nothing matches.
    round=1
    while [ $round -le $rounds ]; do
        hyperfine --style basic --warmup 1 --runs $(((runs + rounds - 1) / rounds)) -i \
            --prepare 'rm -f out copy LM.NEW *.MHS' --export-json "$results/$id.$round.json" "$@"
        round=$((round + 1))
    done
    i=1
    : >"$results/$id.rss"
    while [ $i -le $n ]; do
        eval "name=\$name_$i cmd=\$cmd_$i"
        rm -f out copy LM.NEW ./*.MHS
        /usr/bin/time -f %M -o rss.txt sh -c "$cmd" || true
        printf '%s\t%s\n' "$name" "$(tail -n 1 rss.txt)" >>"$results/$id.rss"
        i=$((i + 1))
    done
    rm -f out copy LM.NEW ./*.MHS
}

# search_case ID LIST TEXT RUNS WITH_WC
search_case() {
    id=$1 list=$2 text=$3 runs=$4 floor=$5
    title="$(basename "$list"), '$text'"
    set -- "linepick '$text'" "LINEPICK='$list' '$linepick' '$text' > out" \
        "rg -iF '$text'" "rg -iF '$text' '$list' > out" \
        "rg --no-mmap -iF '$text'" "rg --no-mmap -iF '$text' '$list' > out" \
        "LC_ALL=C grep -iF '$text'" "LC_ALL=C grep -iF '$text' '$list' > out"
    if [ "$floor" = wc ]; then
        set -- "$@" "wc -l" "wc -l '$list' > out"
    fi
    case_run "$id" "$title" "$runs" "$@"
}

search_case 1-large-sparse "$data/list-large.txt" kraus 10 wc
search_case 2-large-none "$data/list-large.txt" kraut 10 wc
search_case 3-large-every "$data/list-large.txt" 'rm ' 6 wc
search_case 4-10m-sparse "$data/list-10m.txt" kraus 40 wc
search_case 5-10m-every "$data/list-10m.txt" 'rm ' 20 wc
search_case 6-100k-sparse "$data/list-100k.txt" kraus 200 wc
case_run 7-tabscan "NETDIR.TAB, 1,000,000 records" 10 \
    "tabscan" "MV='$data/' '$tabscan' > out" \
    "cat NETDIR.TAB > copy" "cat '$netdir' > copy"

{
    echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(grep -m 1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
    echo "large list: $(stat -c %s "$data/list-large.txt") bytes, $(wc -l <"$data/list-large.txt") lines"
    echo
    python3 "$root/bench/table.py" "$results"
} | tee "$data/results.md"
