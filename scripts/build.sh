#!/usr/bin/env bash
# Configures and builds Parvell into build/ (or $PARVELL_BUILD_DIR).
# Extra arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${PARVELL_BUILD_DIR:-build}
jobs=${PARVELL_JOBS:-$(nproc)}
launcher=()
# A compiler cache, where the machine has one, lets several checkouts of the
# tree share their object files; paths are taken relative to the checkout.
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
cmake --build "$build_dir" -j "$jobs"
