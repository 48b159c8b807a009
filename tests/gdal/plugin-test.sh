#!/usr/bin/env bash
# GDAL's own programs with the plugin of the build tree, as a user runs them: ogrinfo lists the driver
# and the layers of the bundled precinct (exported with swde-export), ogr2ogr writes the file again from
# the driver's reading byte for byte, and converts it into a GeoPackage.
# Usage: plugin-test.sh PLUGIN_DIR SWDE_EXPORT SOURCE_DIR WORK_DIR
set -euo pipefail
plugins=$1 tool=$2 source=$3 work=$4
export GDAL_DRIVER_PATH=$plugins
rm -rf "$work"
mkdir -p "$work"
cd "$work"

fail() { echo "plugin-test: $*" >&2; exit 1; }
expect() { grep -qF -- "$2" "$1" || { cat "$1" >&2; fail "$1 lacks: $2"; }; }

ogrinfo --formats >formats.txt
expect formats.txt "SWDE -vector- (rw+v): SWDE 2.0 (Polish land registry exchange format)"

timestamp=2015-03-07T09:05:03
"$tool" -c "$source/examples/precinct/swde.ini" -o precinct.swd --coord-sys 2000-6 --tr 1412 \
    --to "Jan Kowalski" --zn swde20 --sn TR=1412 --timestamp $timestamp -q "$source/examples/precinct/objects.jsonl"

ogrinfo -al -so precinct.swd >info.txt
for line in "using driver \`SWDE' successful." "TR=1412" "Layer name: G5DZE" "Geometry: Curve Polygon" \
    "Feature Count: 2" "Data axis to CRS axis mapping: 2,1" 'ID["EPSG",2177]]' "G5PEW: Real (0.0)" \
    "G5DWR: Date (0.0)" "L_G5RADR: String (0.0)" "Layer name: G5PZG" "Geometry: 3D Point" "Feature Count: 4"; do
    expect info.txt "$line"
done

ogr2ogr -f SWDE again.swd precinct.swd -dsco CONFIG="$source/tests/data/gdal/precinct-swde.ini" \
    -dsco COORD_SYS=2000-6 -dsco TIMESTAMP=$timestamp 2>again.txt
cmp precinct.swd again.swd || fail "ogr2ogr -f SWDE of the driver's reading is not the same file"

ogr2ogr -f GPKG precinct.gpkg precinct.swd 2>gpkg.txt
ogrinfo -so precinct.gpkg G5DZE >gpkg-info.txt
expect gpkg-info.txt "Geometry: Curve Polygon"
expect gpkg-info.txt "Feature Count: 2"
echo "plugin-test: ogrinfo and ogr2ogr use the driver of $plugins"
