#!/usr/bin/env bash
# Builds the core and editor tests (labels core, editor) with
# AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/ (or
# $PARVELL_SANITIZE_DIR) and runs them on the offscreen Qt platform; with
# --ui-jobs also the window tests that run jobs (label ui_jobs), which build
# the window layer under the sanitizers as well. The program's code is
# instrumented, the test code is not (tests/CMakeLists.txt). Any finding ends
# the test that made it with a failure. Assertions stay on.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${PARVELL_SANITIZE_DIR:-build-sanitize}
jobs=${PARVELL_JOBS:-$(nproc)}
werror=()
[ -n "${PARVELL_CI:-}" ] && werror=(-DPARVELL_WERROR=ON)
# -O0: the instrumented code compiles in about two thirds of the time it
# takes at -O1 and the tests run about as fast; -g1 keeps the line tables the
# reports need. PARVELL_TEST_PROGRAM may name the program of a normal build
# for the core tests that start it as a second process (CI does), so the
# window layer is not built again here.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g1" \
  -DPARVELL_TEST_PROGRAM="${PARVELL_TEST_PROGRAM:-}" \
  -DPARVELL_BUILD_TESTS=ON -DPARVELL_SANITIZE=ON "${werror[@]}" >/dev/null
target=parvell_core_and_editor_tests
labels='^(core|editor)$'
if [ "${1:-}" = "--ui-jobs" ]; then
  target=parvell_sanitized_tests
  labels='^(core|editor|ui_jobs)$'
fi
cmake --build "$build_dir" -j "$jobs" --target "$target"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
ctest --test-dir "$build_dir" -L "$labels" --output-on-failure -j "$jobs" --timeout 600
