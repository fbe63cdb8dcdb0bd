#!/usr/bin/env bash
# Builds the core tests (platform, text, engine, app: the job, the copy
# workers, the read-ahead threads) with ThreadSanitizer into build-tsan/ (or
# $PARVELL_TSAN_DIR) and runs them. A data race ends the test that found it
# with a failure. Qt itself is not instrumented: tests/tsan.supp names the
# reports that come from inside Qt's own synchronisation.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${PARVELL_TSAN_DIR:-build-tsan}
jobs=${PARVELL_JOBS:-$(nproc)}
werror=()
[ -n "${PARVELL_CI:-}" ] && werror=(-DPARVELL_WERROR=ON)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DPARVELL_BUILD_TESTS=ON -DPARVELL_TSAN=ON "${werror[@]}" >/dev/null
cmake --build "$build_dir" -j "$jobs" --target parvell_core_tests
export QT_QPA_PLATFORM=offscreen
# No thread-leak reports: a test that forks a child to act as another user
# ends it with the parent's threads still listed.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:report_thread_leaks=0:suppressions=$PWD/tests/tsan.supp"
ctest --test-dir "$build_dir" -L '^core$' --output-on-failure -j "$jobs" --timeout 600
