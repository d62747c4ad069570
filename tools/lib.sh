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

# Starts a virtual X display when none is set; stop_display undoes it.
XVFB_PID=
start_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return; fi
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${VORNELLE_SCREEN:-1280x1024x24}" -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    local i
    for i in $(seq 1 50); do
      xdpyinfo >/dev/null 2>&1 && return
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null || true
  done
  die "could not start Xvfb"
}

stop_display() {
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
