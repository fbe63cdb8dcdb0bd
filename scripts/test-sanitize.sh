#!/usr/bin/env bash
# Builds the core and editor tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/ (or $PARVELL_SANITIZE_DIR)
# and runs them on the offscreen Qt platform. Any finding ends the test that
# made it with a failure. The window tests are left to the normal run.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${PARVELL_SANITIZE_DIR:-build-sanitize}
jobs=${PARVELL_JOBS:-$(nproc)}
# -O1: the instrumented code compiles in about half the time it takes at -O2
# and still runs the tests quickly; -g1 keeps the line tables the reports need.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DPARVELL_BUILD_TESTS=ON -DPARVELL_SANITIZE=ON >/dev/null
cmake --build "$build_dir" -j "$jobs" --target parvell_core_and_editor_tests
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
ctest --test-dir "$build_dir" -L '^(core|editor)$' --output-on-failure -j "$jobs" --timeout 600
