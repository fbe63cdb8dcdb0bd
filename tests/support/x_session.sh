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
  # A free display number well away from the ones other tools assume (:0,
  # :1, :99), so nothing else on the machine talks to this display.
  local display="" n i
  for n in $(shuf -i 200-899 -n 20); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -nolisten tcp -screen 0 1280x800x24 >/dev/null 2>&1 &
    x_session_pids+=($!)
    for i in $(seq 1 50); do
      if x_session_answers ":$n"; then
        display=":$n"
        break
      fi
      kill -0 "${x_session_pids[-1]}" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$display" ] && break
  done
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
