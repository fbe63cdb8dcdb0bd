#!/usr/bin/env bash
# Installs what is needed, builds Parvell with its tests and runs every test:
# the window tests on the offscreen Qt platform, the tray and hot-key tests
# (label "x11") on a virtual X display with a tray host that this script
# starts and stops again, whatever the tests do.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The CI run (.ci/run sets PARVELL_CI) treats compiler warnings as errors,
# fails the x11 tests when the virtual display cannot start and builds the
# same optimised code without debug information, which compiles in four
# fifths of the time and links faster.
ci=()
[ -n "${PARVELL_CI:-}" ] && ci=(-DPARVELL_WERROR=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG")
bash scripts/build.sh -DPARVELL_BUILD_TESTS=ON "${ci[@]}"
build_dir=${PARVELL_BUILD_DIR:-build}
source tests/support/x_session.sh
trap x_session_stop EXIT
trap "exit 130" INT TERM
if ! x_session_start; then
  if [ -n "${PARVELL_CI:-}" ]; then
    echo "test.sh: the virtual X display did not start; the x11 tests cannot run" >&2
    exit 1
  fi
fi
[ -n "${PARVELL_CI:-}" ] && export PARVELL_REQUIRE_X_DISPLAY=1
export QT_QPA_PLATFORM=offscreen
# A test that starts the real program on a virtual screen of its own can
# miss its window on a machine loaded by the rest of the suite: a failed test
# runs once more (its first failure stays in the output above the rerun).
ctest --test-dir "$build_dir" --output-on-failure -j "${PARVELL_JOBS:-$(nproc)}" --timeout 300 --repeat until-pass:2
