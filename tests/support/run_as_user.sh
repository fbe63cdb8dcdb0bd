#!/usr/bin/env bash
# Runs a test binary as the ordinary user "nobody" when started as root, in a
# scratch folder of its own. Exit 77 (skipped) when not root or when that
# user cannot reach the binary.
set -uo pipefail
binary=$(readlink -f "$1")
shift
if [ "$(id -u)" -ne 0 ]; then
  echo "already an ordinary user: the normal run covers these tests"
  exit 77
fi
user_id=$(id -u nobody 2>/dev/null) || { echo "no user 'nobody' here"; exit 77; }
group_id=$(id -g nobody)
as_user=(setpriv --reuid="$user_id" --regid="$group_id" --clear-groups)
if ! "${as_user[@]}" test -x "$binary"; then
  echo "the ordinary user cannot reach $binary"
  exit 77
fi
scratch=$(mktemp -d /tmp/parvell-user-XXXXXX)
chown "$user_id:$group_id" "$scratch"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
"${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$scratch" TMPDIR="$scratch" LANG=C.UTF-8 \
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$scratch" "$binary" "$@"
