#!/usr/bin/env bash
# Remakes the README's screenshots: starts Parvell on a virtual X server with
# a demonstration home (two backup entries and their folders) and captures
# its real windows into docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# The virtual screen and the capture tools.
missing=()
for p in xvfb imagemagick xdotool; do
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

home=$(mktemp -d /tmp/parvell-demo-XXXXXX)
display=:$((90 + RANDOM % 9))
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$home"
}
trap cleanup EXIT

"$build_dir/scripts/demo/parvell_demo_settings" "$home" >/dev/null
mkdir -m 0700 "$home/run"
Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1

export DISPLAY=$display HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
  XDG_RUNTIME_DIR=$home/run LANG=C.UTF-8
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
"$build_dir/src/parvell" &
pids+=($!)

# The start-time copy of the first entry runs two seconds after the window
# shows; its log is in the pane a moment later.
window=$(xdotool search --sync --onlyvisible --name 'Parvell' | head -n 1)
sleep 6

# The properties dialog of the first entry, through the settings menu (the
# keys are sent again while the window has not taken them yet).
dialog=
for attempt in 1 2 3 4 5; do
  xdotool windowfocus --sync "$window" key alt+s
  sleep 0.5
  xdotool key p
  for wait in 1 2 3 4 5 6; do
    sleep 0.5
    dialog=$(xdotool search --onlyvisible --name 'Parvell' | grep -vx "$window" | head -n 1 || true)
    [ -n "$dialog" ] && break 2
  done
  xdotool key Escape
done
if [ -n "$dialog" ]; then
  sleep 1
  import -window "$dialog" "$out/properties.png"
  echo "$out/properties.png"
  xdotool key Escape
fi

# The main window after its start-time copy (captured last: a capture takes
# the keyboard away from the program for a moment).
sleep 1
import -window "$window" "$out/main-window.png"
echo "$out/main-window.png"
