#!/usr/bin/env bash
# Instructions of the library's calls per object of the synthetic county, the steady measure of its
# work: callgrind counts what runs inside the exporter's entry points (generating the objects is not
# counted) while swde20_run_library exports COUNT objects (default 20 000).
#
#     bash bench/run-callgrind.sh [BUILD_DIR]      (default build-bench; needs valgrind)
#
# Prints the instructions per object and the report of the most expensive functions.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
count=${COUNT:-20000}
command -v valgrind >/dev/null || { echo "run-callgrind: valgrind is needed" >&2; exit 1; }
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSWDE20_BUILD_BENCH=ON -DSWDE20_BUILD_TESTS=OFF \
    >/dev/null
cmake --build "$build" --target swde20_gen swde20_run_library >/dev/null
data="$build/callgrind/$count"
if [ ! -f "$data/swde.ini" ]; then
    mkdir -p "$data"
    "$build/bench/swde20_gen" "$count" "$data" 20150307 --no-gpkg >/dev/null
fi
out="$build/callgrind/callgrind.out"
toggles=()
for entry in ReadCfg FileRepOpen PrintRepHead FileExpOpen Export FileExpClose FileRepClose; do
    toggles+=("--toggle-collect=*CFileSWDE20::$entry(*")
done
rm -f "$data"/*.swd "$data"/*.log
valgrind --tool=callgrind --callgrind-out-file="$out" "${toggles[@]}" \
    "$build/bench/swde20_run_library" "$data" "$count" "$data/library.swd" 20150307 >/dev/null 2>"$build/callgrind/valgrind.err"
total=$(callgrind_annotate "$out" 2>/dev/null | sed -n 's/^ *\([0-9,]*\) .*PROGRAM TOTALS.*/\1/p' | tr -d ,)
echo "run-callgrind: $total instructions in the library's calls for $count objects:" \
    "$((total / count)) per object"
callgrind_annotate --inclusive=yes "$out" 2>/dev/null | sed -n '/^Ir/,$p' | head -40
