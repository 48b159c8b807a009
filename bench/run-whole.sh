#!/usr/bin/env bash
# The whole-run benchmark: exports the synthetic county of 100 000 and 1 000 000 objects, and of
# 1 000 000 objects whose coordinates carry every digit of a double (the shape of reprojected data),
# through the library, through swde-export from JSON Lines (with each count of THREADS) and from a
# GeoPackage, reads the GeoPackage with GDAL alone and converts it with ogr2ogr -f GeoJSON, and measures
# each against the I/O floor of the same run: writing a file of the SWDE file's size, reading it back,
# writing it again and computing zlib's crc32 over it. Prints the seconds, the ratio to the floor, the
# share of the run the tool's exporting thread was busy, and the peak memory of every process.
#
#     bash bench/run-whole.sh [BUILD_DIR]        (default build-bench)
#
# COUNTS="100000 1000000 1000000:full" (a count with ":full" is of the full-precision shape, made without
# a GeoPackage), THREADS="1 2 4 8" (the --threads of the JSON Lines rows), GPKG_THREADS="4 8" (those of
# the GeoPackage rows), OGR2OGR=0 (leaves the ogr2ogr row out, for quicker runs).
#
# A manual command, not part of the test suite. Needs GNU time (/usr/bin/time) and, for the GeoPackage
# rows, GDAL (libgdal-dev, gdal-bin). The generated data is kept under BUILD_DIR/whole and made again only
# when it is missing (REGENERATE=1 forces it); REPEAT=n runs every timed command n times and keeps the
# fastest. The runs go in rounds, each round every row once, so that a slow minute of a shared machine
# falls on one run of each row rather than on every run of one; the floor runs before and after the
# rows of every round (three times on each side over a count at least) and is the fastest of all its runs.
# Every run writes its file anew, the one before removed first, and starts after sync.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
counts=${COUNTS:-"100000 1000000 1000000:full"}
thread_counts=${THREADS:-"1 2 4 8"}
gpkg_thread_counts=${GPKG_THREADS:-"4 8"}
repeat=${REPEAT:-1}
seed=20150307
format=3 # of the generated files; data of another format is made again
timestamp=2015-03-07T09:05:03

[ -x /usr/bin/time ] || { echo "run-whole: GNU time (/usr/bin/time) is needed" >&2; exit 1; }
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSWDE20_BUILD_BENCH=ON -DSWDE20_BUILD_TESTS=OFF \
    >/dev/null
cmake --build "$build" --target swde20_gen swde20_run_library swde20_io_floor swde20_thread_time swde-export \
    >/dev/null
bin="$build/bench"
# GDAL's bare read, when the build has GDAL.
cmake --build "$build" --target swde20_gdal_read >/dev/null 2>&1 || true
tool="$build/cli/swde-export"
work="$build/whole"
mkdir -p "$work"

# Runs a command once under GNU time, after removing the file $1 that it writes ("-" for none); sets
# `secs` (wall time, in milliseconds' precision), `peak` (peak resident memory in MiB) and `share` (the
# processor time of its main thread over the wall time, in percent, when the command runs with
# `traced`); its standard output is in $work/run.out.
measure() {
    local kib start stop thread
    # Every run starts from the same files: the reports are appended to, so they go first, and the
    # output is written anew (ext4 flushes a file that was truncated and written again when it is
    # closed, which cost half a second per 654 MB here).
    rm -f "$work"/*/*.log
    [ "$1" = - ] || rm -f "$1"
    # No run is to share the machine with the write-back of the runs before it: the kernel writes dirty
    # pages back once they pass a tenth of the memory, which the files of one round of 1 000 000 objects
    # do. The files of this run stay below that.
    sync
    rm -f "$work/thread.txt"
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$work/time.txt" "${@:2}" >"$work/run.out" 2>"$work/run.err" ||
        { cat "$work/run.err" >&2; echo "run-whole: failed: ${*:2}" >&2; exit 1; }
    stop=$(date +%s%N)
    secs=$(awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
    kib=$(tail -n 1 "$work/time.txt")
    peak=$(awk -v k="$kib" 'BEGIN { printf "%.1f", k / 1024 }')
    share=""
    if [ -s "$work/thread.txt" ]; then
        thread=$(cat "$work/thread.txt")
        share=$(awk -v t="$thread" -v s="$secs" 'BEGIN { printf "%.0f%%", 100 * t / s }')
    fi
}

# The command with the thread-time library preloaded into it alone (not into GNU time): the tool's main
# thread runs the export, and its processor time tells how much of the run the export kept it busy.
traced=(env LD_PRELOAD="$(realpath "$bin/libswde20_thread_time.so")" SWDE20_THREAD_TIME="$work/thread.txt")

# The fastest run of each row of a count so far, with that run's peak memory and exporting thread's share:
# best[key], best_peak[key], best_share[key].
declare -A best best_peak best_share
keep() {
    if [ -z "${best[$1]:-}" ] || awk -v a="$2" -v b="${best[$1]}" 'BEGIN { exit !(a < b) }'; then
        best[$1]=$2
        best_peak[$1]=$3
        best_share[$1]=${4:-}
    fi
}

# The size of an SWDE file without its checksum's digits (the file's last line but an empty one).
body_size() { echo $(($(stat -c %s "$1") - $(tail -c 100 "$1" | grep -a -o 'SWDEXC,[0-9]*' | wc -c))); }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The floor of a count is the fastest of all its runs, taken before and after the rows of every round:
# the page cache of a shared machine moves by tens of percent within minutes, and the least the work can
# take is the truest floor.
floor_side=$(((3 + repeat - 1) / repeat))
floor_runs() {
    local i
    for ((i = 0; i < floor_side; i++)); do
        measure "$data/floor.out" "$bin/swde20_io_floor" "$size" "$data/floor.tmp" "$data/floor.out"
        keep floor "$secs" "$peak"
    done
    rm -f "$data/floor.out"
}

# One row of the table from the kept runs of `key`, or a dash with `note`; its ratio is to the floor, or
# to the kept runs of `base`.
table_row() { # count label key [note [base]]
    local s=${best[$3]:-} base=${5:-floor}
    if [ -n "$s" ] && [ -n "${best[$base]:-}" ]; then
        row "$1" "$2" "$s" "$(ratio "$s" "${best[$base]}")" "${best_peak[$3]:-}" "${best_share[$3]:-}"
    else
        row "$1" "$2" "-" "-" "${4:-}" ""
    fi
}

rows=()
row() { rows+=("$(printf '%-10s %-42s %9s %9s %9s %7s' "$@")"); }

# Peak memory per row and count, to check that it stays flat.
declare -A peaks

tool_reads_gpkg=0
help=$("$tool" --help 2>&1 || true)
if grep -qiE 'gpkg|geopackage' <<<"$help"; then
    tool_reads_gpkg=1
fi

for entry in $counts; do
    n=${entry%%:*}
    shape=surveyed label=$n
    if [ "$entry" != "$n" ]; then
        shape=${entry#*:}
        [ "$shape" = full ] || { echo "run-whole: unknown shape in $entry" >&2; exit 1; }
        label="$n full"
    fi
    data="$work/$n"
    gen_args=()
    lib_args=()
    if [ "$shape" = full ]; then
        data="$work/$n-full"
        gen_args=(--no-gpkg --full-precision)
        lib_args=(full-precision)
    fi
    made=$(cat "$data/done" 2>/dev/null || true)
    if [ "${REGENERATE:-0}" = 1 ] || [ "$made" != "$n $seed $format $shape" ]; then
        rm -rf "$data"
        mkdir -p "$data"
        echo "run-whole: generating $n objects ($shape) into $data" >&2
        "$bin/swde20_gen" "$n" "$data" "$seed" "${gen_args[@]}"
        echo "$n $seed $format $shape" >"$data/done"
    fi
    rm -f "$data"/*.swd "$data"/*.log "$data"/*.geojson
    gpkg_same=""

    best=() best_peak=() best_share=()
    options=(--coord-sys 2000-6 --tr 1412 --to "Jan Kowalski" --zn swde20 --timestamp "$timestamp"
        --quiet)
    # GeoJSON holds one layer per file: one conversion per layer, timed together.
    layers="" gpkg_note="not built"
    if [ -f "$data/objects.gpkg" ]; then
        layers=$(ogrinfo -ro -q "$data/objects.gpkg" | sed -n 's/^[0-9]*: \([^ ]*\).*/\1/p' | tr '\n' ' ')
        [ "$tool_reads_gpkg" = 1 ] || gpkg_note="not available"
    fi
    convert='for l in $2; do ogr2ogr -f GeoJSON "$1/$l.geojson" "$1/objects.gpkg" "$l" || exit 1; done'
    for ((round = 0; round < repeat; round++)); do
        # The library run first: its SWDE file gives the floor its size.
        measure "$data/library.swd" "$bin/swde20_run_library" "$data" "$n" "$data/library.swd" "$seed" \
            "${lib_args[@]}"
        keep lib_wall "$secs" "$peak"
        keep lib "$(sed -n 's/.* library_s \([0-9.]*\).*/\1/p' "$work/run.out")" "$peak"
        size=$(stat -c %s "$data/library.swd")
        floor_runs
        for t in $thread_counts; do
            measure "$data/jsonl-$t.swd" "${traced[@]}" "$tool" --config "$data/swde.ini" --output "$data/jsonl-$t.swd" \
                --threads "$t" "${options[@]}" "$data/objects.jsonl"
            keep "jsonl$t" "$secs" "$peak" "$share"
        done
        if [ -n "$layers" ]; then
            if [ -x "$bin/swde20_gdal_read" ]; then
                measure - "$bin/swde20_gdal_read" "$data/objects.gpkg"
                keep gdal "$secs" "$peak"
            fi
            if [ "$tool_reads_gpkg" = 1 ]; then
                for t in $gpkg_thread_counts; do
                    measure "$data/gpkg-$t.swd" "${traced[@]}" "$tool" --config "$data/swde.ini" \
                        --output "$data/gpkg-$t.swd" --threads "$t" "${options[@]}" "$data/objects.gpkg"
                    keep "gpkg$t" "$secs" "$peak" "$share"
                done
            fi
            if [ "${OGR2OGR:-1}" = 1 ]; then
                measure - bash -c "$convert" _ "$data" "$layers"
                keep ogr "$secs" "$peak"
                rm -f "$data"/*.geojson
            fi
        fi
        floor_runs
    done

    row "$label" "I/O floor ($((size / 1000000)) MB)" "${best[floor]}" "1.00" "${best_peak[floor]}" ""
    table_row "$label" "library API (objects made in memory)" lib
    row "" "  (whole process, generating included)" "${best[lib_wall]}" \
        "$(ratio "${best[lib_wall]}" "${best[floor]}")" "" ""
    for t in $thread_counts; do
        table_row "$label" "swde-export from JSON Lines, --threads $t" "jsonl$t"
    done
    if [ -n "$layers" ]; then
        table_row "$label" "GDAL's bare read of the GeoPackage" gdal "not built"
        for t in $gpkg_thread_counts; do
            table_row "$label" "swde-export from GeoPackage, --threads $t" "gpkg$t" "$gpkg_note"
            table_row "" "  (against GDAL's bare read)" "gpkg$t" "$gpkg_note" gdal
        done
        table_row "$label" "ogr2ogr -f GeoJSON (every layer)" ogr "not run"
    fi
    for key in lib jsonl4 gpkg4 ogr; do
        [ -z "${best_peak[$key]:-}" ] || peaks[$key,$entry]=${best_peak[$key]}
    done
    same="identical"
    for t in $thread_counts; do
        cmp -s "$data/library.swd" "$data/jsonl-$t.swd" || same="DIFFERENT (--threads $t)"
    done
    rows+=("           SWDE files of the library and of swde-export from JSON Lines: $same")
    first=${gpkg_thread_counts%% *}
    if [ -f "$data/gpkg-$first.swd" ]; then
        # The tool reads the GeoPackage layer by layer, so its records come grouped by object type: the
        # same records, in another order. The checksum line differs with the order, and may differ in
        # its number of digits. Every --threads gives the same file.
        if [ "$(body_size "$data/gpkg-$first.swd")" = "$(body_size "$data/library.swd")" ]; then
            gpkg_same="the same size but for the checksum line"
        else
            gpkg_same="a DIFFERENT size"
        fi
        for t in $gpkg_thread_counts; do
            cmp -s "$data/gpkg-$first.swd" "$data/gpkg-$t.swd" || gpkg_same="DIFFERENT with --threads $t"
        done
        rows+=("           SWDE file of swde-export from the GeoPackage: $gpkg_same (records by layer)")
    fi
done

echo
echo "nproc $(nproc), $(uname -m); seconds are wall time, the fastest of REPEAT=$repeat runs taken in rounds" \
    "(floor: of $((2 * floor_side * repeat)), before and after the rows of each round)"
printf '%-10s %-42s %9s %9s %9s %7s\n' objects row seconds "x floor" "peak MiB" export
echo "(export: the share of the run the tool's exporting thread was busy)"
printf '%s\n' "${rows[@]}"

# Peak memory must not grow with the run: 1 000 000 objects may take at most 10% plus 16 MiB more than
# 100 000 (the first and the last count of the surveyed shape).
set -- $(tr ' ' '\n' <<<"$counts" | grep -v : | tr '\n' ' ')
if [ $# -ge 2 ]; then
    small=$1 large=${!#}
    echo
    for what in lib jsonl4 gpkg4 ogr; do
        a=${peaks[$what,$small]:-} b=${peaks[$what,$large]:-}
        [ -n "$a" ] && [ -n "$b" ] || continue
        verdict=$(awk -v a="$a" -v b="$b" 'BEGIN { print (b <= a * 1.1 + 16) ? "flat" : "GROWS" }')
        printf 'peak memory %-7s %8s MiB at %s, %8s MiB at %s: %s\n' \
            "$what" "$a" "$small" "$b" "$large" "$verdict"
    done
fi
