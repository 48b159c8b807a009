#!/usr/bin/env bash
# Installs the built tree into a scratch prefix, moves the prefix elsewhere (an installation must not
# depend on where it was made), and builds and runs a one-file host against it four times: through
# find_package(swde20) and through pkg-config, each with the shared and with the static library. Every
# host must write the expected SWDE file byte for byte. A host linked with the static library on
# Windows must export nothing.
# Usage: install-test.sh BUILD_DIR SOURCE_DIR EXPECTED WORK_DIR CXX [FLAGS...]
# A cross build gives TOOLCHAIN (its CMake toolchain file) and EMULATOR (the command that runs its
# programs, words separated by '|') in the environment.
set -euo pipefail
build=$1 source=$2 expected=$3 work=$4 cxx=$5
shift 5
flags=("$@")
emulator=()
[ -n "${EMULATOR:-}" ] && IFS='|' read -r -a emulator <<<"$EMULATOR"
cross=()
[ -n "${TOOLCHAIN:-}" ] && cross=(--toolchain "$TOOLCHAIN")

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/made" >/dev/null
mv "$work/made" "$work/prefix"
prefix=$work/prefix

# run_host NAME EXE: runs the host in a directory of its own, the DLL beside it on Windows, and
# compares its SWDE file with the expected one.
run_host() {
    local name=$1 exe=$2
    mkdir -p "$work/run-$name"
    if compgen -G "$prefix/bin/*.dll" >/dev/null; then
        cp "$prefix"/bin/*.dll "$(dirname "$exe")/"
    fi
    "${emulator[@]}" "$exe" "$work/run-$name/"
    if ! cmp "$expected" "$work/run-$name/out.swd"; then
        diff <(od -c "$expected") <(od -c "$work/run-$name/out.swd") | head -n 20 >&2 || true
        echo "$name: the SWDE file differs from $expected" >&2
        exit 1
    fi
    case $exe in
    *static*.exe)
        if objdump -p "$exe" | grep -q "There is an export table"; then
            echo "$name: the host exports symbols of the static library" >&2
            exit 1
        fi
        ;;
    esac
    echo "$name: host built and run, its SWDE file as expected"
}

for variant in shared static; do
    target=swde20 pc=swde20
    [ "$variant" = static ] && target=swde20_static pc=swde20-static
    host=$work/cmake-$variant
    mkdir -p "$host"
    cp "$source/host.cpp" "$host/"
    cp "$source/HostProject.txt" "$host/CMakeLists.txt"
    cmake -S "$host" -B "$host/build" "${cross[@]}" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
        -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="${flags[*]}" -DCMAKE_EXE_LINKER_FLAGS="${flags[*]}" \
        -DHOST_TARGET="swde20::$target" -DHOST_NAME="host-$variant" >/dev/null
    cmake --build "$host/build" >/dev/null
    run_host "find_package-$variant" "$(find "$host/build" -maxdepth 1 -type f -name "host-$variant*" | head -n 1)"

    pcdir=$(dirname "$(find "$prefix" -name "$pc.pc" | head -n 1)")
    export PKG_CONFIG_PATH=$pcdir
    libdir=$(pkg-config --variable=libdir "$pc")
    case $libdir in "$prefix"/*) ;; *) echo "pkg-config libdir $libdir is outside $prefix" >&2; exit 1 ;; esac
    exe=$work/pc-$variant/host-$variant
    rpath=(-Wl,-rpath,"$libdir")
    if [ -n "${TOOLCHAIN:-}" ] && compgen -G "$prefix/bin/*.dll" >/dev/null; then
        exe=$exe.exe rpath=()
    fi
    mkdir -p "$(dirname "$exe")"
    # shellcheck disable=SC2046
    "$cxx" -std=c++17 "${flags[@]}" "$source/host.cpp" -o "$exe" $(pkg-config --cflags --libs "$pc") "${rpath[@]}"
    run_host "pkg-config-$variant" "$exe"
done
