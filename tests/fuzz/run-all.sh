#!/usr/bin/env bash
# Runs every libFuzzer target of a build for a bounded time: tests/fuzz/run-all.sh BUILD_DIR [SECONDS].
# New inputs and crash artifacts go under BUILD_DIR; the seed corpus in the source tree is only read.
# A crash input saved into tests/fuzz/corpus/<name>/ then replays as the test fuzz_replay_<name>.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build=${1:?usage: run-all.sh BUILD_DIR [SECONDS]}
seconds=${2:-60}
found=0
for exe in "$build"/tests/fuzz/fuzz_*; do
    [ -f "$exe" ] && [ -x "$exe" ] || continue
    found=1
    name=${exe##*/fuzz_}
    work="$build/tests/fuzz/work/$name"
    mkdir -p "$work/corpus" "$work/artifacts"
    echo "== fuzz_$name for ${seconds}s"
    "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work/artifacts/" \
        "$work/corpus" "$here/corpus/$name"
done
if [ "$found" = 0 ]; then
    echo "no fuzz targets in $build/tests/fuzz (configure with -DSWDE20_BUILD_FUZZ=ON and Clang)" >&2
    exit 1
fi
