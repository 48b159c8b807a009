#!/usr/bin/env bash
# Installs the built tree into a scratch prefix, moves the prefix elsewhere (an installation must not
# depend on where it was made), and builds and runs a one-file host against it twice: through
# find_package(swde20) and through pkg-config.
# Usage: install-test.sh BUILD_DIR SOURCE_DIR WORK_DIR CXX [FLAGS...]
set -euo pipefail
build=$1 source=$2 work=$3 cxx=$4
shift 4
flags=("$@")

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/made" >/dev/null
mv "$work/made" "$work/prefix"
prefix=$work/prefix

mkdir -p "$work/cmake-host" "$work/run-cmake" "$work/run-pc"
cp "$source/host.cpp" "$work/cmake-host/"
cp "$source/HostProject.txt" "$work/cmake-host/CMakeLists.txt"
cmake -S "$work/cmake-host" -B "$work/cmake-host/build" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="${flags[*]}" -DCMAKE_EXE_LINKER_FLAGS="${flags[*]}" >/dev/null
cmake --build "$work/cmake-host/build" >/dev/null
"$work/cmake-host/build/host" "$work/run-cmake/"
echo "find_package(swde20): host built and run"

pcdir=$(dirname "$(find "$prefix" -name swde20.pc | head -n 1)")
export PKG_CONFIG_PATH=$pcdir
libdir=$(pkg-config --variable=libdir swde20)
case $libdir in "$prefix"/*) ;; *) echo "pkg-config libdir $libdir is outside $prefix" >&2; exit 1 ;; esac
# shellcheck disable=SC2046
"$cxx" -std=c++17 "${flags[@]}" "$source/host.cpp" -o "$work/host-pc" $(pkg-config --cflags --libs swde20) \
    -Wl,-rpath,"$libdir"
"$work/host-pc" "$work/run-pc/"
echo "pkg-config swde20: host built and run"
