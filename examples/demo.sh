#!/bin/sh
# demo.sh - builds the host programs if needed, then runs TABSCAN on the example
# MHS tree and LINEPICK on the example telephone list, showing what they print.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build/default
demo=$top/build/demo

cd "$top"
[ -f "$build/CMakeCache.txt" ] || cmake --preset default >/dev/null
cmake --build --preset default >/dev/null

rm -rf "$demo"
mkdir -p "$demo/report"
python3 "$top/examples/make_netdir.py" "$demo/mhs"

echo '$ MV=build/demo/mhs/ tabscan        (in build/demo/report)'
(cd "$demo/report" && MV="$demo/mhs/" "$build/bin/tabscan") | tr -d '\r'
for f in "$demo"/report/*; do
    echo "--- $(basename "$f")"
    tr -d '\r' < "$f"
done

echo
echo '$ LINEPICK=examples/PHONE.TXT linepick kraus'
LINEPICK="$top/examples/PHONE.TXT" "$build/bin/linepick" kraus | tr -d '\r'
echo
echo '$ LINEPICK=examples/PHONE.TXT linepick "room"'
LINEPICK="$top/examples/PHONE.TXT" "$build/bin/linepick" room | tr -d '\r'
