#!/usr/bin/env bash
# The swde-check benchmark: checks the SWDE file of the synthetic county (1 000 000 objects by default)
# with every check and with the syntax-only check, alternating, and prints the fastest time and the peak
# memory of each, and their ratio.
#
#     bash bench/run-check.sh [BUILD_DIR]        (default build-bench; COUNT=1000000, REPEAT=5)
#
# A manual command, not part of the test suite. Builds swde20_gen, swde-export and swde-check in a
# Release directory, generates the county and exports it once (kept under BUILD_DIR/check-county and
# made again only when missing), then times the checks. Needs GNU time (/usr/bin/time).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
count=${COUNT:-1000000}
repeat=${REPEAT:-5}
data="$build/check-county/$count"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSWDE20_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target swde20_gen swde-export swde-check >/dev/null
format=3 # of the generated county; a county of another format is made again
if [ ! -f "$data/county.swd" ] || [ "$(cat "$data/format" 2>/dev/null)" != "$count $format" ]; then
    rm -rf "$data"
    mkdir -p "$data"
    "$build/bench/swde20_gen" "$count" "$data" --no-gpkg >/dev/null
    "$build/cli/swde-export" -q -c "$data/swde.ini" -o "$data/county.swd" --coord-sys 2000-6 \
        --timestamp 2015-03-07T09:05:03 "$data/objects.jsonl" || [ $? -eq 3 ]
    rm -f "$data/objects.jsonl"
    echo "$count $format" >"$data/format"
fi
size=$(stat -c %s "$data/county.swd")

# One run: "seconds peak-KiB" of swde-check with the given options.
run() {
    sync
    /usr/bin/time -f "%e %M" -o "$build/check-county/time.txt" \
        "$build/cli/check/swde-check" -q "$@" "$data/county.swd" >/dev/null || true
    tail -n 1 "$build/check-county/time.txt"
}

best_syntax=""; best_all=""; mem_syntax=0; mem_all=0
for ((i = 1; i <= repeat; i++)); do
    read -r t m < <(run --syntax-only)
    if [ -z "$best_syntax" ] || awk "BEGIN{exit !($t < $best_syntax)}"; then best_syntax=$t; fi
    mem_syntax=$m
    read -r t m < <(run)
    if [ -z "$best_all" ] || awk "BEGIN{exit !($t < $best_all)}"; then best_all=$t; fi
    mem_all=$m
done
echo "county: $count objects, $((size / 1000000)) MB; fastest of $repeat alternating runs"
printf '%-28s %8s s %8.1f MiB\n' "syntax only" "$best_syntax" "$(awk "BEGIN{print $mem_syntax/1024}")"
printf '%-28s %8s s %8.1f MiB\n' "every check" "$best_all" "$(awk "BEGIN{print $mem_all/1024}")"
awk "BEGIN{printf \"every check / syntax only    %8.2f x\n\", $best_all / $best_syntax}"
"$build/cli/check/swde-check" "$data/county.swd" | tail -n 8 || true
