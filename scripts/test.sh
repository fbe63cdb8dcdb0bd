#!/usr/bin/env bash
# Installs what is needed, builds Parvell with its tests and runs every test:
# the window tests on the offscreen Qt platform, the tray and hot-key tests
# (label "x11") on a virtual X display with a tray host that this script
# starts and stops again, whatever the tests do.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DPARVELL_BUILD_TESTS=ON
build_dir=${PARVELL_BUILD_DIR:-build}
source tests/support/x_session.sh
trap x_session_stop EXIT
trap "exit 130" INT TERM
x_session_start || true
export QT_QPA_PLATFORM=offscreen
# A test that starts the real program on a virtual screen of its own can
# miss its window on a machine loaded by the rest of the suite: a failed test
# runs once more (its first failure stays in the output above the rerun).
ctest --test-dir "$build_dir" --output-on-failure -j "${PARVELL_JOBS:-$(nproc)}" --timeout 300 --repeat until-pass:2
