#!/usr/bin/env bash
# Installs what is needed, builds Parvell and starts it. Arguments go to the
# program (for example /t for a scheduled run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DPARVELL_BUILD_TESTS=OFF
exec "${PARVELL_BUILD_DIR:-build}/src/parvell" "$@"
