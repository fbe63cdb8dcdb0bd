#!/usr/bin/env bash
# The end-to-end benchmark: builds the program and the harness, then runs
# "parvell /t" against rsync -a --delete (and cp -a for large files) on
# generated trees. Arguments go to the harness, for instance
#   bench/end_to_end/run.sh --files 10000            (a quick run)
#   bench/end_to_end/run.sh                          (100,000 files, the figure of record)
#   bench/end_to_end/run.sh --trees small --cache warm --reps 3
# Run it as root for cold-cache figures (the page cache is dropped before
# every timed run); otherwise the cold rows say "warm only".
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${PARVELL_BUILD_DIR:-build}
jobs=${PARVELL_JOBS:-$(nproc)}
command -v rsync >/dev/null || { echo "rsync is needed" >&2; exit 1; }
if [ ! -f "$build_dir/CMakeCache.txt" ] || ! grep -q '^PARVELL_BUILD_BENCH:BOOL=ON' "$build_dir/CMakeCache.txt"; then
  PARVELL_BUILD_DIR=$build_dir PARVELL_JOBS=$jobs bash scripts/build.sh -DPARVELL_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build_dir" -j "$jobs" --target parvell bench_end_to_end >/dev/null
work=${PARVELL_E2E_WORK:-${TMPDIR:-/tmp}/parvell-e2e-$$}
exec "$build_dir/bench/end_to_end/bench_end_to_end" --work "$work" "$@"
