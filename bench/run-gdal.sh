#!/usr/bin/env bash
# The GDAL driver benchmark: the synthetic county (1 000 000 objects by default) converted into a
# GeoPackage by ogr2ogr, read once from its SWDE file through the driver and once from the same objects
# as GeoJSON (one file per layer, as GeoJSON holds one layer; their conversions timed together), in
# alternating rounds; prints the fastest time and the peak memory of each and their ratio.
#
#     bash bench/run-gdal.sh [BUILD_DIR]        (default build-bench; COUNT=1000000, REPEAT=3)
#
# A manual command, not part of the test suite. Builds swde20_gen, swde-export and the plugin in a
# Release directory, generates the county, exports its SWDE file with swde-export and writes the
# GeoJSON files from the generator's GeoPackage with ogr2ogr (kept under BUILD_DIR/gdal-county and made
# again only when missing). Needs GDAL's programs (gdal-bin) and GNU time (/usr/bin/time).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
count=${COUNT:-1000000}
repeat=${REPEAT:-3}
data="$build/gdal-county/$count"
timestamp=2015-03-07T09:05:03

[ -x /usr/bin/time ] || { echo "run-gdal: GNU time (/usr/bin/time) is needed" >&2; exit 1; }
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSWDE20_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target swde20_gen swde-export ogr_SWDE >/dev/null
export GDAL_DRIVER_PATH="$build/gdalplugins"

if [ ! -f "$data/done" ]; then
    rm -rf "$data"
    mkdir -p "$data/geojson"
    echo "run-gdal: generating $count objects into $data" >&2
    "$build/bench/swde20_gen" "$count" "$data" >/dev/null
    "$build/cli/swde-export" -q -c "$data/swde.ini" -o "$data/county.swd" --coord-sys 2000-6 \
        --timestamp $timestamp "$data/objects.jsonl" || [ $? -eq 3 ]
    for layer in $(ogrinfo -ro -q "$data/objects.gpkg" | sed -n 's/^[0-9]*: \([^ ]*\).*/\1/p'); do
        ogr2ogr -f GeoJSON "$data/geojson/$layer.geojson" "$data/objects.gpkg" "$layer"
    done
    rm -f "$data/objects.jsonl" "$data"/*.log
    touch "$data/done"
fi

from_swde() {
    ogr2ogr -f GPKG "$data/from-swde.gpkg" "$data/county.swd"
}
from_geojson() {
    local first=1 file
    for file in "$data"/geojson/*.geojson; do
        if [ $first = 1 ]; then
            ogr2ogr -f GPKG "$data/from-geojson.gpkg" "$file"
        else
            ogr2ogr -update -f GPKG "$data/from-geojson.gpkg" "$file"
        fi
        first=0
    done
}

# One timed run of a conversion: "seconds peak-KiB"; the GeoPackage it writes goes first.
run() {
    rm -f "$data/$2"
    sync
    local start stop
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$data/time.txt" bash -c "$(declare -f "$1"); data='$data'; $1" >/dev/null 2>&1
    stop=$(date +%s%N)
    echo "$(awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.3f", (b - a) / 1e9 }') $(tail -n 1 "$data/time.txt")"
}

best_swde="" best_json="" mem_swde=0 mem_json=0
for ((i = 1; i <= repeat; i++)); do
    read -r t m < <(run from_swde from-swde.gpkg)
    if [ -z "$best_swde" ] || awk "BEGIN{exit !($t < $best_swde)}"; then best_swde=$t mem_swde=$m; fi
    read -r t m < <(run from_geojson from-geojson.gpkg)
    if [ -z "$best_json" ] || awk "BEGIN{exit !($t < $best_json)}"; then best_json=$t mem_json=$m; fi
done

features() { ogrinfo -ro -so -al "$1" | awk '/^Feature Count:/ { n += $3 } END { print n }'; }
echo "county: $count objects; SWDE $(($(stat -c %s "$data/county.swd") / 1000000)) MB, GeoJSON" \
    "$(($(du -cb "$data"/geojson/*.geojson | tail -n 1 | cut -f1) / 1000000)) MB; fastest of $repeat alternating runs"
printf '%-38s %8s s %8.1f MiB %9s features\n' "ogr2ogr -f GPKG from SWDE (driver)" "$best_swde" \
    "$(awk "BEGIN{print $mem_swde/1024}")" "$(features "$data/from-swde.gpkg")"
printf '%-38s %8s s %8.1f MiB %9s features\n' "ogr2ogr -f GPKG from GeoJSON" "$best_json" \
    "$(awk "BEGIN{print $mem_json/1024}")" "$(features "$data/from-geojson.gpkg")"
awk "BEGIN{printf \"GeoJSON / SWDE                         %8.2f x\n\", $best_json / $best_swde}"
