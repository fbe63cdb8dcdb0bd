#!/usr/bin/env bash
# The end-to-end benchmark: builds the program, the harness and the floor
# program, installs the peer tools when they are missing (Debian packages
# rsync, rclone, freefilesync), then runs "parvell /t" against them on
# generated trees. Arguments go to the harness, for instance
#   bench/end_to_end/run.sh --files 10000            (a quick run)
#   bench/end_to_end/run.sh                          (100,000 files, the figure of record)
#   bench/end_to_end/run.sh --trees small --cache warm --reps 3
# Run it as root for cold-cache figures (the page cache is dropped before
# every timed run); otherwise the cold rows say "warm only". The whole run
# is held to two cores (PARVELL_BENCH_CPUS, default 0,1) like the machines
# the program is made for; PARVELL_BENCH_CPUS= (empty) lets it use all.
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${PARVELL_BUILD_DIR:-build}
jobs=${PARVELL_JOBS:-3}
cpus=${PARVELL_BENCH_CPUS-0,1}

missing=()
command -v rsync >/dev/null || missing+=(rsync)
command -v rclone >/dev/null || missing+=(rclone)
command -v FreeFileSync >/dev/null || missing+=(freefilesync)
command -v Xvfb >/dev/null || missing+=(xvfb)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null || true
  else
    echo "not installed (and not root to install them): ${missing[*]}" >&2
  fi
fi
command -v rsync >/dev/null || { echo "rsync is needed" >&2; exit 1; }

if [ ! -f "$build_dir/CMakeCache.txt" ] || ! grep -q '^PARVELL_BUILD_BENCH:BOOL=ON' "$build_dir/CMakeCache.txt"; then
  PARVELL_BUILD_DIR=$build_dir PARVELL_JOBS=$jobs bash scripts/build.sh -DPARVELL_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build_dir" -j "$jobs" --target parvell bench_end_to_end >/dev/null
floor="$build_dir/bench/end_to_end/floor_mirror"
cc -O2 -pthread -o "$floor" bench/end_to_end/floor_mirror.c

peers=(--floor "$floor")
echo "rsync: $(rsync --version | head -n 1)"
if command -v rclone >/dev/null; then
  peers+=(--rclone "$(command -v rclone)")
  echo "rclone: $(rclone version 2>/dev/null | head -n 1)"
fi
xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if command -v FreeFileSync >/dev/null && command -v Xvfb >/dev/null; then
  # FreeFileSync needs a display even in batch mode: one of our own, away
  # from the numbers other tools assume.
  for n in $(shuf -i 300-899 -n 20); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>&1 &
    xvfb_pid=$!
    sleep 1
    if kill -0 "$xvfb_pid" 2>/dev/null; then
      peers+=(--ffs "$(command -v FreeFileSync)" --ffs-display ":$n")
      echo "FreeFileSync: $(dpkg-query -W -f '${Version}' freefilesync 2>/dev/null || echo '?') (batch, display :$n)"
      break
    fi
    xvfb_pid=""
  done
fi
work=${PARVELL_E2E_WORK:-${TMPDIR:-/tmp}/parvell-e2e-$$}
pin=()
[ -n "$cpus" ] && pin=(taskset -c "$cpus")
"${pin[@]}" "$build_dir/bench/end_to_end/bench_end_to_end" --work "$work" "${peers[@]}" "$@"
