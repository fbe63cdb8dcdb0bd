#!/usr/bin/env bash
# Installs what is needed, builds Parvell with its tests and runs every test
# on the offscreen Qt platform.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DPARVELL_BUILD_TESTS=ON
build_dir=${PARVELL_BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure -j "${PARVELL_JOBS:-$(nproc)}" --timeout 300
