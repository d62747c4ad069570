# Shared settings for the project's scripts; sourced, never run.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${VORNELLE_BUILD:-$ROOT/build}
DEPS=$BUILD/deps
MINGW_PREFIX=$DEPS/mingw
export WINEPREFIX=$BUILD/wine
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

log() { printf '[vornelle] %s\n' "$*" >&2; }
die() { printf '[vornelle] error: %s\n' "$*" >&2; exit 1; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Starts a virtual X display run as a desktop is, with a window manager, when none is set;
# stop_display undoes it.
XVFB_PID=
WM_PID=
start_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return; fi
  start_bare_display
  start_window_manager
}

# Two monitors of different sizes side by side, the primary left: Xephyr with Xinerama on a host Xvfb (a plain Xvfb
# shows Wine one monitor, whatever its screens), with the window manager on Xephyr. Wine sees the two only with
# UseXRandR off in its prefix. VORNELLE_MONITORS gives the two sizes.
XEPHYR_PID=
start_two_monitor_display() {
  local sizes=${VORNELLE_MONITORS:-1280x1024 1920x1080} first second fifo n=
  read -r first second <<<"$sizes"
  VORNELLE_SCREEN=3400x1200x24 start_bare_display
  fifo=$(mktemp -u "${TMPDIR:-/tmp}/vornelle-display.XXXXXX")
  mkfifo "$fifo"
  Xephyr -displayfd 3 +xinerama -screen "$first" -screen "$second" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  XEPHYR_PID=$!
  read -r -t 20 n <"$fifo" || true
  rm -f "$fifo"
  [ -n "$n" ] || die "could not start Xephyr on $DISPLAY"
  export DISPLAY=":$n"
  xdpyinfo >/dev/null 2>&1 || die "Xephyr on $DISPLAY does not answer"
  start_window_manager
}

# An Xvfb without a window manager. Xvfb picks a free display number itself and reports it, so scripts that start at
# the same time never share one.
start_bare_display() {
  local fifo n=
  fifo=$(mktemp -u "${TMPDIR:-/tmp}/vornelle-display.XXXXXX")
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${VORNELLE_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  read -r -t 20 n <"$fifo" || true
  rm -f "$fifo"
  [ -n "$n" ] || { kill "$XVFB_PID" 2>/dev/null || true; die "could not start Xvfb"; }
  export DISPLAY=":$n"
  xdpyinfo >/dev/null 2>&1 || die "Xvfb on $DISPLAY does not answer"
}

# Without a window manager Wine cannot keep a top-most window above others, and managed mode stalls
# every hide of a window while it waits for one.
start_window_manager() {
  local errors
  errors=$(mktemp "${TMPDIR:-/tmp}/vornelle-wm.XXXXXX")
  openbox --sm-disable </dev/null >/dev/null 2>"$errors" &
  WM_PID=$!
  # Generous: on a loaded machine openbox can take seconds to take over the display.
  local i
  for i in $(seq 1 300); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      rm -f "$errors"
      return
    fi
    kill -0 "$WM_PID" 2>/dev/null || break
    sleep 0.1
  done
  log "openbox: $(tr '\n' ' ' <"$errors")"
  rm -f "$errors"
  die "the window manager did not come up on $DISPLAY"
}

stop_display() {
  if [ -n "$WM_PID" ]; then
    kill "$WM_PID" 2>/dev/null || true
    wait "$WM_PID" 2>/dev/null || true
    WM_PID=
  fi
  if [ -n "$XEPHYR_PID" ]; then
    kill "$XEPHYR_PID" 2>/dev/null || true
    wait "$XEPHYR_PID" 2>/dev/null || true
    XEPHYR_PID=
  fi
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
}

# A persistent Wine server detached from our output, so helper processes never hold a test's pipe open.
start_wineserver() {
  wineserver -p </dev/null >/dev/null 2>&1 &
  sleep 0.2
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

stop_wineserver() {
  wineserver -k >/dev/null 2>&1 || true
}
