#!/usr/bin/env bash
# Runs every libFuzzer program of a build for a bounded time each: tests/fuzz/run-all.sh BUILD_DIR [SECONDS].
# The programs and their seeds are listed in BUILD_DIR/tests/fuzz/fuzz-targets.txt, which a build with
# -DSWDE20_BUILD_FUZZ=ON and Clang writes (the targets of every test folder, one line each). New inputs
# and crash artifacts go under BUILD_DIR; the seeds in the source tree are only read. A crash input saved
# into tests/fuzz/corpus/<name>/ then replays as the test fuzz_replay_<name>. All targets run even when
# one fails; the status is 1 when any of them found a problem.
set -uo pipefail
build=${1:?usage: run-all.sh BUILD_DIR [SECONDS]}
seconds=${2:-45}
manifest="$build/tests/fuzz/fuzz-targets.txt"
if [ ! -f "$manifest" ]; then
    echo "no $manifest (configure with -DSWDE20_BUILD_FUZZ=ON and Clang, then build)" >&2
    exit 1
fi
# UndefinedBehaviorSanitizer reports end the run in every target, whatever flags it was built with.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
count=$(grep -c . "$manifest")
echo "== $count fuzz targets, ${seconds}s each"
failed=()
summary=()
while IFS='|' read -r name exe seeds_list; do
    [ -n "$name" ] || continue
    work="$build/tests/fuzz/work/$name"
    rm -rf "$work/seeds"
    mkdir -p "$work/corpus" "$work/artifacts" "$work/seeds"
    IFS='|' read -r -a seeds <<<"$seeds_list"
    for seed in "${seeds[@]}"; do
        if [ -d "$seed" ]; then
            cp -- "$seed"/* "$work/seeds/" 2>/dev/null || true
        elif [ -f "$seed" ]; then
            cp -- "$seed" "$work/seeds/"
        fi
    done
    echo "== $name ($exe) for ${seconds}s"
    start=$SECONDS
    "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/" "$work/corpus" "$work/seeds" </dev/null
    status=$?
    took=$((SECONDS - start))
    if [ "$status" -ne 0 ]; then
        failed+=("$name")
        summary+=("$name: FAILED after ${took}s (status $status); artifacts in $work/artifacts")
    else
        summary+=("$name: ${took}s, no problem found; corpus $(ls "$work/corpus" | wc -l) inputs")
    fi
done <"$manifest"
echo "== fuzz summary"
printf '%s\n' "${summary[@]}"
[ "${#failed[@]}" -eq 0 ]
