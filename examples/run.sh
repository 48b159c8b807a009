#!/usr/bin/env bash
# Builds swde-export and exports the bundled precinct: parcels with arcs, buildings with a courtyard,
# boundary points, land-use and classification contours, land use within parcels and addresses.
set -euo pipefail
cd "$(dirname "$0")/.."
bash .ci/install-deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target swde-export
mkdir -p examples/out
rm -f examples/out/precinct.swd.log
status=0
./build/cli/swde-export \
    --config examples/precinct/swde.ini \
    --output examples/out/precinct.swd \
    --coord-sys 2000-6 --tr 1412 --to "Jan Kowalski" --zn swde20 \
    --sn TR=1412 --timestamp 2015-03-07T09:05:03 \
    examples/precinct/objects.jsonl || status=$?
echo "SWDE file: examples/out/precinct.swd"
echo "report:    examples/out/precinct.swd.log"
exit $status
