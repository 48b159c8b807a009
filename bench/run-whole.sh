#!/usr/bin/env bash
# The whole-run benchmark: exports the synthetic county of 100 000 and 1 000 000 objects through the
# library, through swde-export from JSON Lines and (when it reads them) from a GeoPackage, converts the
# GeoPackage with ogr2ogr -f GeoJSON, and measures each against the I/O floor of the same run: writing a
# file of the SWDE file's size, reading it back, writing it again and computing zlib's crc32 over it.
# Prints the seconds, the ratio to the floor and the peak memory of every process.
#
#     bash bench/run-whole.sh [BUILD_DIR]        (default build-bench; COUNTS="100000 1000000")
#
# A manual command, not part of the test suite. Needs GNU time (/usr/bin/time) and, for the GeoPackage
# rows, GDAL (libgdal-dev, gdal-bin). The generated data is kept under BUILD_DIR/whole and made again only
# when it is missing (REGENERATE=1 forces it); REPEAT=n runs every timed command n times and keeps the
# fastest (the floor is always the fastest of three runs before a count's rows and three after them).
# Every run writes its file anew, the one before removed first.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
counts=${COUNTS:-"100000 1000000"}
repeat=${REPEAT:-1}
seed=20150307
format=2 # of the generated files; data of another format is made again
timestamp=2015-03-07T09:05:03

[ -x /usr/bin/time ] || { echo "run-whole: GNU time (/usr/bin/time) is needed" >&2; exit 1; }
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSWDE20_BUILD_BENCH=ON -DSWDE20_BUILD_TESTS=OFF \
    >/dev/null
cmake --build "$build" --target swde20_gen swde20_run_library swde20_io_floor swde-export >/dev/null
bin="$build/bench"
tool="$build/cli/swde-export"
work="$build/whole"
mkdir -p "$work"

# Runs a command $1 times under GNU time, each time after removing the file $2 that it writes ("-" for
# none); sets `secs` (fastest wall time, in milliseconds' precision) and `peak` (that run's peak resident
# memory in MiB); the standard output of the fastest run is in $work/last.out.
measure() {
    local best="" best_peak="" i s kib start stop
    for ((i = 0; i < $1; i++)); do
        # Every run starts from the same files: the reports are appended to, so they go first, and the
        # output is written anew (ext4 flushes a file that was truncated and written again when it is
        # closed, which cost half a second per 654 MB here).
        rm -f "$work"/*/*.log
        [ "$2" = - ] || rm -f "$2"
        start=$(date +%s%N)
        /usr/bin/time -f "%M" -o "$work/time.txt" "${@:3}" >"$work/run.out" 2>"$work/run.err" ||
            { cat "$work/run.err" >&2; echo "run-whole: failed: ${*:3}" >&2; exit 1; }
        stop=$(date +%s%N)
        s=$(awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
        kib=$(tail -n 1 "$work/time.txt")
        if [ -z "$best" ] || awk -v a="$s" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best=$s
            best_peak=$(awk -v k="$kib" 'BEGIN { printf "%.1f", k / 1024 }')
            cp "$work/run.out" "$work/last.out"
        fi
    done
    secs=$best
    peak=$best_peak
}

# The size of an SWDE file without its checksum's digits (the file's last line but an empty one).
body_size() { echo $(($(stat -c %s "$1") - $(tail -c 100 "$1" | grep -a -o 'SWDEXC,[0-9]*' | wc -c))); }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The floor of a count is the fastest of three runs before its rows and three after them: the page cache
# of a shared machine moves by tens of percent within minutes, and the least the work can take is the
# truest floor. Rows wait in `pending` (count|label|seconds|peak) until it is known.
floor_runs() {
    local i
    for ((i = 0; i < 3; i++)); do
        measure 1 "$data/floor.out" "$bin/swde20_io_floor" "$size" "$data/floor.tmp" "$data/floor.out"
        if [ -z "$floor" ] || awk -v a="$secs" -v b="$floor" 'BEGIN { exit !(a < b) }'; then
            floor=$secs floor_peak=$peak
        fi
    done
    rm -f "$data/floor.out"
}
pending=()
timed() { pending+=("$1|$2|$3|$4"); }
flush_rows() {
    local entry n label s p
    floor_runs
    row "$count" "I/O floor ($((size / 1000000)) MB)" "$floor" "1.00" "$floor_peak"
    for entry in "${pending[@]}"; do
        IFS='|' read -r n label s p <<<"$entry"
        if [[ $s =~ ^[0-9.]+$ ]]; then
            row "$n" "$label" "$s" "$(ratio "$s" "$floor")" "$p"
        else
            row "$n" "$label" "-" "-" "$p"
        fi
    done
    pending=()
}

rows=()
row() { rows+=("$(printf '%-9s %-38s %9s %9s %10s' "$@")"); }

# Peak memory per row and count, to check that it stays flat.
declare -A peaks

tool_reads_gpkg=0
help=$("$tool" --help 2>&1 || true)
if grep -qiE 'gpkg|geopackage' <<<"$help"; then
    tool_reads_gpkg=1
fi

for n in $counts; do
    data="$work/$n"
    made=$(cat "$data/done" 2>/dev/null || true)
    if [ "${REGENERATE:-0}" = 1 ] || [ "$made" != "$n $seed $format" ]; then
        rm -rf "$data"
        mkdir -p "$data"
        echo "run-whole: generating $n objects into $data" >&2
        "$bin/swde20_gen" "$n" "$data" "$seed"
        echo "$n $seed $format" >"$data/done"
    fi
    rm -f "$data"/*.swd "$data"/*.log "$data"/*.geojson
    gpkg_same=""

    # The library run first: its SWDE file gives the floor its size.
    measure "$repeat" "$data/library.swd" "$bin/swde20_run_library" "$data" "$n" "$data/library.swd" "$seed"
    lib_wall=$secs lib_peak=$peak
    lib_secs=$(sed -n 's/.* library_s \([0-9.]*\).*/\1/p' "$work/last.out")
    size=$(stat -c %s "$data/library.swd")

    floor="" count=$n
    floor_runs
    timed "$n" "library API (objects made in memory)" "$lib_secs" "$lib_peak"
    timed "" "  (whole process, generating included)" "$lib_wall" ""
    peaks[library,$n]=$lib_peak

    options=(--coord-sys 2000-6 --tr 1412 --to "Jan Kowalski" --zn swde20 --zr 0.1 --timestamp "$timestamp"
        --quiet)
    measure "$repeat" "$data/jsonl.swd" "$tool" --config "$data/swde.ini" --output "$data/jsonl.swd" \
        "${options[@]}" "$data/objects.jsonl"
    timed "$n" "swde-export from JSON Lines" "$secs" "$peak"
    peaks[jsonl,$n]=$peak
    if cmp -s "$data/library.swd" "$data/jsonl.swd"; then
        same="identical"
    else
        same="DIFFERENT"
    fi

    if [ ! -f "$data/objects.gpkg" ]; then
        timed "$n" "swde-export from GeoPackage" "-" "not built"
        timed "$n" "ogr2ogr -f GeoJSON" "-" "not built"
        flush_rows
        rows+=("          SWDE file of the library and of swde-export from JSON Lines: $same")
        continue
    fi
    if [ "$tool_reads_gpkg" = 1 ]; then
        measure "$repeat" "$data/gpkg.swd" "$tool" --config "$data/swde.ini" --output "$data/gpkg.swd" \
            "${options[@]}" "$data/objects.gpkg"
        timed "$n" "swde-export from GeoPackage" "$secs" "$peak"
        peaks[gpkg,$n]=$peak
        # The tool reads the GeoPackage layer by layer, so its records come grouped by object type: the
        # same records, in another order.
        # The checksum line differs with the order, and may differ in its number of digits.
        if [ "$(body_size "$data/gpkg.swd")" = "$(body_size "$data/library.swd")" ]; then
            gpkg_same="the same size but for the checksum line"
        else
            gpkg_same="a DIFFERENT size"
        fi
    else
        timed "$n" "swde-export from GeoPackage" "-" "not available"
    fi
    # GeoJSON holds one layer per file: one conversion per layer, timed together.
    layers=$(ogrinfo -ro -q "$data/objects.gpkg" | sed -n 's/^[0-9]*: \([^ ]*\).*/\1/p' | tr '\n' ' ')
    convert='for l in $2; do ogr2ogr -f GeoJSON "$1/$l.geojson" "$1/objects.gpkg" "$l" || exit 1; done'
    measure "$repeat" - bash -c "$convert" _ "$data" "$layers"
    timed "$n" "ogr2ogr -f GeoJSON (every layer)" "$secs" "$peak"
    peaks[ogr,$n]=$peak
    rm -f "$data"/*.geojson
    flush_rows
    rows+=("          SWDE file of the library and of swde-export from JSON Lines: $same")
    if [ -n "$gpkg_same" ]; then
        rows+=("          SWDE file of swde-export from the GeoPackage: $gpkg_same (records by layer)")
    fi
done

echo
echo "nproc $(nproc), $(uname -m); seconds are wall time, the fastest of REPEAT=$repeat (floor: of 3 before and 3 after)"
printf '%-9s %-38s %9s %9s %10s\n' objects row seconds "x floor" "peak MiB"
printf '%s\n' "${rows[@]}"

# Peak memory must not grow with the run: 1 000 000 objects may take at most 10% plus 16 MiB more than
# 100 000.
set -- $counts
if [ $# -ge 2 ]; then
    small=$1 large=${!#}
    echo
    for what in library jsonl gpkg ogr; do
        a=${peaks[$what,$small]:-} b=${peaks[$what,$large]:-}
        [ -n "$a" ] && [ -n "$b" ] || continue
        verdict=$(awk -v a="$a" -v b="$b" 'BEGIN { print (b <= a * 1.1 + 16) ? "flat" : "GROWS" }')
        printf 'peak memory %-7s %8s MiB at %s, %8s MiB at %s: %s\n' \
            "$what" "$a" "$small" "$b" "$large" "$verdict"
    done
fi
