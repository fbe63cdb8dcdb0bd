# Sourced by scripts/test.sh: a virtual X display with a tray host for the
# tests labelled "x11" (tray icon, hot key, the program in tray mode).
#
#   x_session_start   starts Xvfb on a free display and trayer on it, and
#                     exports PARVELL_TEST_X_DISPLAY; returns non-zero (and
#                     the x11 tests skip) when either cannot run
#   x_session_stop    stops both again; safe to call twice
#
# A display already named in PARVELL_TEST_X_DISPLAY that answers is used as
# it is, and then left running.

x_session_pids=()

x_session_answers() {
  DISPLAY="$1" xdpyinfo >/dev/null 2>&1
}

x_session_start() {
  if [ -n "${PARVELL_TEST_X_DISPLAY:-}" ] && x_session_answers "$PARVELL_TEST_X_DISPLAY"; then
    return 0
  fi
  unset PARVELL_TEST_X_DISPLAY
  if ! command -v Xvfb >/dev/null || ! command -v trayer >/dev/null; then
    echo "x_session: Xvfb or trayer missing; the x11 tests skip" >&2
    return 1
  fi
  local numberfile
  numberfile=$(mktemp)
  # Xvfb picks a free display number itself and writes it to the given fd.
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$numberfile" >/dev/null 2>&1 &
  x_session_pids+=($!)
  local display="" i
  for i in $(seq 1 50); do
    if [ -s "$numberfile" ]; then
      display=":$(head -n1 "$numberfile")"
      break
    fi
    sleep 0.1
  done
  rm -f "$numberfile"
  if [ -z "$display" ] || ! x_session_answers "$display"; then
    echo "x_session: Xvfb did not start; the x11 tests skip" >&2
    x_session_stop
    return 1
  fi
  DISPLAY="$display" trayer --edge top --align right --widthtype request --height 24 \
    --transparent false --expand true >/dev/null 2>&1 &
  x_session_pids+=($!)
  # The tray host is ready once it owns the tray selection of screen 0.
  for i in $(seq 1 50); do
    if DISPLAY="$display" xwininfo -root -tree 2>/dev/null | grep -qi 'panel'; then
      break
    fi
    sleep 0.1
  done
  export PARVELL_TEST_X_DISPLAY="$display"
  echo "x_session: Xvfb and trayer on $display"
}

x_session_stop() {
  local pid
  for pid in "${x_session_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${x_session_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  x_session_pids=()
}
