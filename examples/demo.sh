#!/bin/sh
# demo.sh - builds the two host programs if needed (not the tests), then runs
# TABSCAN on the example MHS tree and LINEPICK on the example telephone list,
# showing what they print.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build/default
demo=$top/build/demo

cd "$top"
[ -f "$build/CMakeCache.txt" ] || cmake --preset default >/dev/null
# The programs alone: LINEPICK's target is its stamped file, which brings the
# stamp tool with it.
cmake --build --preset default --target tabscan linepick_stamped >/dev/null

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
