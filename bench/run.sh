#!/bin/sh
# run.sh - times LINEPICK against ripgrep, GNU grep, wc -l and cat, and TABSCAN against cat.
#
# Usage: bench/run.sh [LIST_BYTES]
# Builds both tools in Release in build/bench, writes its input files into
# bench/data (about 2.1 GB; kept for the next run): a CR LF telephone list of
# LIST_BYTES (default 1 GiB), an LF-only list of long lines with accented letters
# of half that size, a list of lines that repeat themselves of a tenth, a list of
# short lines of a quarter, a 100 KB telephone list and a NETDIR.TAB of 1,000,000
# records. It runs every case with
# hyperfine (all commands of a case in one run, one after the other, output to a
# file) and prints a table of medians, ratios, peak RSS and LINEPICK's private
# memory, then each goal with its ratio and the worst of them; both are kept in
# bench/data/results.md. The floors of every case are the two programs of
# floor_map.cpp: the list mapped and searched for a byte it does not hold, or
# mapped and written out whole. BEFORE=PATH adds another linepick program (an
# earlier build) to every LINEPICK case.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
data=$root/bench/data
build=$root/build/bench
results=$data/results
list_bytes=${1:-1073741824}
# Each case in 5 rounds, the commands in turn in each: with one round, all runs
# of a command one after the other, 'x0815' took 1.33 and 1.21 times the floor
# in two runs of the script on one build (bench/README.md).
rounds=5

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
c++ -O2 -o "$build/floor_map" "$root/bench/floor_map.cpp"
floor=$build/floor_map

mkdir -p "$data/MHS/MAIL/PUBLIC" "$data/work" "$results"
rm -f "$results"/*
make_list() { # kind size path: writes the list unless it is there at that size (plus a line)
    size=$(stat -c %s "$3" 2>/dev/null || echo 0)
    [ "$size" -ge "$2" ] && [ "$size" -lt $(($2 + 4096)) ] || "$build/make_data" "$1" "$2" "$3"
}
make_list list "$list_bytes" "$data/list-large.txt"
make_list wide $((list_bytes / 2)) "$data/wide-large.txt"
make_list periodic $((list_bytes / 10)) "$data/periodic.txt"
make_list short $((list_bytes / 4)) "$data/short-large.txt"
make_list list 100000 "$data/list-100k.txt"
netdir=$data/MHS/MAIL/PUBLIC/NETDIR.TAB
[ "$(stat -c %s "$netdir" 2>/dev/null || echo 0)" -eq 128000000 ] ||
    "$build/make_data" netdir 1000000 "$netdir"
# Every run must find the input in the page cache, and in the same form: a file
# just written sits there in pages of 4 KiB, one read back from the disk in the
# large folios of readahead, and mapping the second costs the kernel a small part
# of what the first costs (the floor of the telephone list: about 150 against 60
# ms here). So each file is written out, dropped from the cache and read back.
python3 -c '
import os, sys
for name in sys.argv[1:]:
    fd = os.open(name, os.O_RDONLY)
    os.fsync(fd)
    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    os.close(fd)
' "$data"/list-*.txt "$data"/wide-*.txt "$data/periodic.txt" "$data/short-large.txt" "$netdir"
cat "$data"/list-*.txt "$data"/wide-*.txt "$data/periodic.txt" "$data/short-large.txt" "$netdir" >/dev/null
# The page cache held in large folios, shown with the results (empty where the
# kernel does not tell).
file_huge_mib() { awk '/^FileHugePages:/ { print int($2 / 1024) }' /proc/meminfo; }
huge_at_start=$(file_huge_mib)

cd "$data/work"

# case_run ID TITLE RUNS GOALS NAME1 CMD1 NAME2 CMD2 ...: the commands in turn, in
# rounds of one hyperfine run each (ROUNDS of them, RUNS runs of each command in all),
# so that a machine that gets slower or faster meanwhile affects all of them alike;
# then each command once more under GNU time for its peak RSS. GOALS is a list of
# "NAME=LIMIT": the first command's median divided by that command's must be at most LIMIT.
case_run() {
    id=$1 title=$2 runs=$3
    printf '%s\n' "$title" >"$results/$id.title"
    : >"$results/$id.goals"
    for goal in $4; do
        printf '%s\t%s\n' "${goal%=*}" "${goal##*=}" >>"$results/$id.goals"
    done
    shift 4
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
    # LINEPICK's private memory and mapped list pages, sampled while it runs.
    if [ -n "${private_cmd:-}" ]; then
        python3 "$root/bench/private_memory.py" out sh -c "$private_cmd" >"$results/$id.private"
        rm -f out
    fi
}

# search_case ID LIST LABEL TEXT RUNS GOALS [NAME CMD]...: LINEPICK, rg -iF (as users
# run it, mapping the file) and LC_ALL=C grep -iF with TEXT, then the commands given;
# LABEL names TEXT in the table. Every kind of text must take at most as long as rg,
# unless GOALS says otherwise. rg takes a text
# with a byte above 127 only as a hex escape without Unicode, and then without -F
# (RG_TEXT, when set, is what it gets instead). TEXT stands in double quotes in the
# commands; hyperfine takes only UTF-8, so a byte above 127 comes from printf.
search_case() {
    id=$1 list=$2 label=$3 text=$4 runs=$5 goals=$6
    shift 6
    rg_args="-iF \"$text\""
    [ -z "${RG_TEXT:-}" ] || rg_args="-i '$RG_TEXT'"
    case "$goals" in
    *rg=*) ;;
    *) goals="rg=1 $goals" ;;
    esac
    private_cmd="exec env LINEPICK='$list' '$linepick' \"$text\""
    before=
    [ -z "${BEFORE:-}" ] || before="LINEPICK='$list' '$BEFORE' \"$text\" > out"
    case_run "$id" "$(basename "$list"), $label" "$runs" "$goals" \
        "linepick $label" "LINEPICK='$list' '$linepick' \"$text\" > out" \
        ${before:+"before" "$before"} \
        "rg $label" "rg $rg_args '$list' > out" \
        "grep $label" "LC_ALL=C grep -aiF \"$text\" '$list' > out" "$@"
    private_cmd=
}

# The kinds of text, on both list shapes: a text whose rarest letters by a table of
# English are common in the list (x and the digits of the extensions), one beginning
# with ":", one beginning with a byte above 127, one of 60 characters, a name on 4 %
# of the lines, a name on none (these with little output, against the floor of the
# map searched), two letters and a text on every line (much output, against the
# floor of the map written out).
long60='ALSO REACHABLE VIA THE FRONT DESK MOBILE NUMBER CHANGES SOON'
# shape_cases N SHAPE LIST EXTENSION COLON_TEXT HIGH_BYTE_TEXT RG_HIGH_BYTE_TEXT
# TWO_LETTERS EVERY_LINE_TEXT: the kinds of text on one list, case ids numbered from
# N (shell functions share their variables, so these names are their own).
# HIGH_BYTE_TEXT begins with a byte above 127 as an octal escape of printf;
# RG_HIGH_BYTE_TEXT is the same text with that byte as the hex escape rg takes.
shape_cases() {
    shape_n=$1 shape=$2 shape_list=$3 extension=$4 colon=$5 high_escaped=$6 rg_high=$7
    two=$8 every=$9
    high="\$(printf '$high_escaped')"
    wc_cmd="wc -l '$shape_list' > out"
    search_floor="$floor memchr '$shape_list' > out"
    write_floor="$floor write '$shape_list' > out"
    little="floor=1.2"
    search_case "${shape_n}1-$shape-extension" "$shape_list" "'$extension'" "$extension" 5 \
        "$little" "floor memchr" "$search_floor"
    search_case "${shape_n}2-$shape-colon" "$shape_list" "'$colon'" "$colon" 5 \
        "$little" "floor memchr" "$search_floor"
    RG_TEXT="(?-u)$rg_high"
    search_case "${shape_n}3-$shape-high-byte" "$shape_list" "'$high_escaped'" "$high" 5 \
        "$little" "floor memchr" "$search_floor"
    RG_TEXT=
    search_case "${shape_n}4-$shape-60-chars" "$shape_list" "60 characters" "$long60" 5 \
        "$little" "floor memchr" "$search_floor"
    search_case "${shape_n}5-$shape-sparse" "$shape_list" "'kraus'" kraus 5 "$little wc=1" \
        "floor memchr" "$search_floor" "wc" "$wc_cmd"
    search_case "${shape_n}6-$shape-none" "$shape_list" "'kraut'" kraut 5 "$little" \
        "floor memchr" "$search_floor" "wc" "$wc_cmd"
    search_case "${shape_n}7-$shape-two-letters" "$shape_list" "'$two'" "$two" 5 "floor=1.5" \
        "floor write" "$write_floor"
    search_case "${shape_n}8-$shape-every" "$shape_list" "'$every'" "$every" 5 "floor=1.5" \
        "floor write" "$write_floor"
}
shape_cases 0 phone "$data/list-large.txt" x0815 ':--- SALES' '\201LLER' '\x81LLER' er 'rm '
shape_cases 1 wide "$data/wide-large.txt" 'EXT 0815' ':=== SALES' '\224NIG ANNA' '\x94NIG ANNA' \
    er e
# A text with a byte above 127 that is in most lines of the wide list: much output.
RG_TEXT='(?-u)\x81LLER'
search_case 19-wide-high-byte-most "$data/wide-large.txt" "'\\201LLER'" "\$(printf '\\201LLER')" 5 \
    "floor=1.5" "floor write" "$floor write '$data/wide-large.txt' > out"
RG_TEXT=
# A text that repeats itself on lines that do too: the worst case of a search that
# checks each place its filter lets through.
periodic_text=ABABABABABABABABABABABABABABABABABABABABABABABABABABABABABAB
search_case 21-periodic "$data/periodic.txt" "'AB' x 30" "$periodic_text" 5 "grep=2"
# A letter in three lines of four of a list of short lines: the printed runs are a
# few lines each, so the scan goes between printing and searching all the time.
search_case 22-short-most "$data/short-large.txt" "'a'" a 5 "floor=1.5" \
    "floor write" "$floor write '$data/short-large.txt' > out"
# A small list: start-up and the integrity check count.
search_case 31-100k-sparse "$data/list-100k.txt" "'kraus'" kraus 100 "rg=1 grep=1 before=1"
case_run 41-tabscan "NETDIR.TAB, 1,000,000 records" 10 "cat=1.5" \
    "tabscan" "MV='$data/' '$tabscan' > out" \
    "cat" "cat '$netdir' > copy"

{
    echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(grep -m 1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
    echo "page cache in large folios: ${huge_at_start:-?} MiB at the start, $(file_huge_mib) MiB at the end"
    for f in list-large.txt wide-large.txt periodic.txt short-large.txt; do
        echo "$f: $(stat -c %s "$data/$f") bytes, $(wc -l <"$data/$f") lines"
    done
    echo
    python3 "$root/bench/table.py" "$results"
} | tee "$data/results.md"
