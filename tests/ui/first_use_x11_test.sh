#!/usr/bin/env bash
# A new user's first use of the real program, mouse-free, on the shared
# virtual X display of the x11 tests with a window manager: the first start
# asks for the first entry, the first BackUP of a folder whose files are all
# in subfolders says why nothing was copied, the second (subfolders on)
# makes a snapshot, and a file deleted from the working folder comes back
# from the snapshot through the browse dialog. Checks the files on disk, the
# window titles and the log file.
#
#   first_use_x11_test.sh PARVELL_BINARY
#
# Skips (exit 77) without a display in PARVELL_TEST_X_DISPLAY, xdotool or
# a window manager.
set -uo pipefail

program=$1
display=${PARVELL_TEST_X_DISPLAY:-}
skip() {
  # In CI a missing display or tool is a failure, as for the other x11 tests.
  [ -n "${PARVELL_CI:-}" ] && { echo "FAIL (CI): $*"; exit 1; }
  echo "SKIP: $*"; exit 77
}
[ -n "$display" ] || skip "no X display (PARVELL_TEST_X_DISPLAY); start one with tests/support/x_session.sh"
command -v xdotool >/dev/null || skip "xdotool missing"
command -v openbox >/dev/null || skip "openbox missing (scripts/install-deps.sh)"
DISPLAY=$display xdpyinfo >/dev/null 2>&1 || skip "the display $display does not answer"

home=$(mktemp -d /tmp/parvell-first-use-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "$home"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- windows:"; DISPLAY=$display xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | head -20
  [ -f "$log" ] && { echo "--- log:"; cat "$log"; }
  [ -n "${PARVELL_FIRST_USE_SHOT:-}" ] && import -window root "$PARVELL_FIRST_USE_SHOT"
  cat "$home/stderr.txt"
  exit 1
}

export DISPLAY=$display HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
  XDG_RUNTIME_DIR=$home/run LANG=C.UTF-8 LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM WAYLAND_DISPLAY SESSION_MANAGER
mkdir -m 0700 "$home/run"
work=$home/work
mkdir -p "$work/drawings"
printf 'plan' > "$work/drawings/plan.dwg"
log=$home/.config/"Corvane_Ridge SoftWare"/Parvell/log/ParvellLog1.txt

openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

# Waits (up to 20 s) for a visible window whose name matches; prints its id.
window_named() {
  local i id
  for i in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}
# Waits until no visible window matches.
window_gone() {
  local i
  for i in $(seq 1 100); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  return 1
}
# Keys to a window, once it has the focus.
keys() {
  local w=$1; shift
  xdotool windowactivate --sync "$w" >/dev/null 2>&1 || xdotool windowfocus --sync "$w"
  sleep 0.3
  xdotool key --clearmodifiers --delay 120 "$@"
}
# Waits (up to 30 s) for the newest log file to hold text.
log_says() {
  local i
  for i in $(seq 1 150); do
    [ -f "$log" ] && grep -qF -- "$1" "$log" && return 0
    sleep 0.2
  done
  return 1
}

"$program" >"$home/stdout.txt" 2>"$home/stderr.txt" &
pids+=($!)

# First start: a word on what to fill in, then the properties dialog of the
# first entry.
box=$(window_named '^Parvell$') || fail "no first-start notice"
keys "$box" Return
dialog=$(window_named 'BackUpList のプロパティ') || fail "no properties dialog at the first start"
keys "$dialog" alt+t ctrl+a
xdotool type --delay 20 "$work/"
sleep 0.5
keys "$dialog" Return
window_gone 'のプロパティ' || fail "the properties dialog did not close with Enter"
main=$(window_named "Parvell ＞ BackUP:\[ $work/ \]") || fail "the main window does not name the target folder"

# The first BackUP: subfolders are off for a new entry, and every file is in one.
keys "$main" alt+b b
log_says "にはｺﾋﾟｰするﾌｧｲﾙがなく" || fail "the first BackUP did not say why nothing was copied"
grep -qF "0個のファイルをコピーしました。" "$log" || fail "the first BackUP copied something"
first_log=$(cat "$log")

# Subfolders on, in the properties (settings menu), and BackUP again.
keys "$main" alt+s p
dialog=$(window_named 'のプロパティ') || fail "the properties dialog did not open from the menu"
keys "$dialog" alt+c Return
window_gone 'のプロパティ' || fail "the properties dialog did not close"
sleep 0.5
keys "$main" alt+b b
for i in $(seq 1 150); do
  [ "$(cat "$log" 2>/dev/null)" != "$first_log" ] && grep -qF "作業が終了しました。" "$log" && break
  sleep 0.2
done
grep -qF "1個のファイルをコピーしました。" "$log" || fail "the second BackUP did not copy the file"
if grep -qF "にはｺﾋﾟｰするﾌｧｲﾙがなく" "$log"; then fail "the note stayed with subfolders on"; fi
snapshot=$(find "$work/drawings" -maxdepth 1 -type d -name 'BackUp 20*' | head -n 1)
[ -n "$snapshot" ] && [ "$(cat "$snapshot/plan.dwg" 2>/dev/null)" = plan ] \
  || fail "no snapshot holding plan.dwg in drawings/"

# The working copy is lost; browse the snapshot's subfolder and restore it.
rm "$work/drawings/plan.dwg"
keys "$main" ctrl+o
browse=$(window_named 'ファイルを開く') || fail "the browse dialog did not open"
# In the folder tree (open at the working folder): into drawings, open it,
# into its snapshot.
# The tree reads folders as they open: one key at a time.
for k in alt+f Right Right Right; do
  keys "$browse" "$k"
  sleep 1
done
sleep 2
keys "$browse" alt+i
sleep 0.5
keys "$browse" Home space
sleep 0.5
keys "$browse" Menu
sleep 1
xdotool key --clearmodifiers m
question=$(window_named '^Parvell$') || fail "the restore did not ask first"
keys "$question" alt+y
for i in $(seq 1 100); do
  [ -f "$work/drawings/plan.dwg" ] && break
  sleep 0.2
done
[ "$(cat "$work/drawings/plan.dwg" 2>/dev/null)" = plan ] || fail "the file did not come back from the snapshot"
keys "$browse" Escape
window_gone 'ファイルを開く' || fail "Esc did not close the browse dialog"
echo "PASS"
