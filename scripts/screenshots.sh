#!/usr/bin/env bash
# Remakes the README's screenshots: starts Parvell on a virtual X server with
# a window manager and a demonstration home (two backup entries and their
# folders), opens every window through the keyboard as a user would, and
# captures it into docs/screenshots/: once on a 1366x768 screen (NAME.png)
# and once on 1920x1080 at 150 % (NAME-1920x1080@150.png).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# The virtual screen and the capture tools.
missing=()
for p in xvfb imagemagick xdotool openbox; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir=${PARVELL_BUILD_DIR:-build}
bash scripts/build.sh -DPARVELL_BUILD_DEMO=ON
out=docs/screenshots
mkdir -p "$out"

pids=()
homes=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for h in "${homes[@]}"; do rm -rf "$h"; done
}
trap cleanup EXIT

# The newest visible window that was not there before ($1: ids before).
new_window() {
  local before=$1 i id
  for i in $(seq 1 50); do
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
      grep -qx "$id" <<<"$before" || { echo "$id"; return 0; }
    done
    sleep 0.2
  done
  return 1
}
windows() { xdotool search --onlyvisible --name . 2>/dev/null; }
keys() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1" >/dev/null 2>&1
  sleep 0.3
  shift
  xdotool key --clearmodifiers --delay 150 "$@"
}
# Captures a window as a small palette PNG.
capture() {
  sleep 0.8
  import -window "$1" PNG8:"$out/$2$suffix.png"
  echo "$out/$2$suffix.png"
}
# Opens a window from $1 with keys $3..., captures it as $2, closes it with Esc.
shot() {
  local from=$1 name=$2 before w
  shift 2
  before=$(windows)
  keys "$from" "$@"
  if w=$(new_window "$before"); then
    capture "$w" "$name"
    keys "$w" Escape
    sleep 0.5
  else
    echo "screenshots: no window for $name" >&2
  fi
}

run_screen() {
  local size=$1 scale=$2
  suffix=$3
  local home display
  home=$(mktemp -d /tmp/parvell-demo-XXXXXX)
  homes+=("$home")
  display=:$((300 + RANDOM % 500))
  "$build_dir/scripts/demo/parvell_demo_settings" "$home" >/dev/null
  mkdir -m 0700 "$home/run"
  Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
  (
    export DISPLAY=$display HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
      XDG_RUNTIME_DIR=$home/run LANG=C.UTF-8 QT_SCALE_FACTOR=$scale
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY SESSION_MANAGER
    openbox --sm-disable >/dev/null 2>&1 &
    echo $! >"$home/wm.pid"
    sleep 0.5
    "$build_dir/src/parvell" >/dev/null 2>&1 &
    echo $! >"$home/parvell.pid"
    main=$(xdotool search --sync --onlyvisible --name '^Parvell ' | head -n 1)
    # The start-time copy of the first entry runs two seconds after the
    # window shows; its log is in the pane a moment later.
    sleep 6
    capture "$main" main-window

    # The properties dialog, and from it the folder chooser of the target.
    before=$(windows)
    keys "$main" alt+s p
    if props=$(new_window "$before"); then
      capture "$props" properties
      # The chooser behind "参照(&R)..." beside the target folder box.
      shot "$props" folder-chooser alt+t Tab space
      for page in 1 2 3 4 5; do
        keys "$props" ctrl+Tab
        [ "$page" = 3 ] && capture "$props" properties-sync
        [ "$page" = 5 ] && capture "$props" properties-list
      done
      keys "$props" Escape
      sleep 0.5
    fi
    shot "$main" browse ctrl+o
    shot "$main" sync-copy alt+b Down Down Down Down Return
    shot "$main" maintenance alt+s m
    shot "$main" system-settings alt+s s
    shot "$main" version alt+h Up Return
    keys "$main" alt+l
    shot "$main" copy-as ctrl+f
    shot "$main" question alt+b d
    kill "$(cat "$home/parvell.pid")" "$(cat "$home/wm.pid")" 2>/dev/null || true
  )
}

run_screen 1366x768 1 ""
run_screen 1920x1080 1.5 "-1920x1080@150"
