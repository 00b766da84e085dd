#!/bin/sh
# run.sh - builds the fuzz targets (cmake --preset fuzz) and runs each one for SECONDS
# (default 60) from its seed corpus; fails when any target finds a crash, a sanitizer
# report, a hang or a difference from its reference. Usage: tests/fuzz/run.sh [SECONDS]
set -eu
seconds=${1:-60}
cd "$(dirname "$0")/../.."

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

bin=build/fuzz/tests/fuzz
findings=$PWD/build/fuzz/findings
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$findings"

failed=0
for seeds in tests/fuzz/corpus/*/; do
    target=$(basename "$seeds")
    mkdir -p "$work/$target"
    # New inputs go into the scratch corpus; the seeds in the tree stay as they are.
    if "$bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$findings/$target-" \
            "$work/$target" "$seeds" >"$work/$target.log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
        rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$work/$target.log")
        echo "ok   $target: $runs runs in ${seconds}s, peak RSS ${rss} MB"
    else
        failed=1
        echo "FAIL $target (input kept in $findings):"
        grep -E 'fuzz check failed|ERROR|SUMMARY|Test unit written' "$work/$target.log" || tail -20 "$work/$target.log"
    fi
done
exit $failed
