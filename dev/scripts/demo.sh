#!/usr/bin/env bash
# The main job: builds and installs Brenvo.exe with the stand-in Flutter
# engine, plugins and demo tunnel engine, and runs a demo session of the
# installed bundle under Wine. The interface driver inside the stand-in
# engine plays dev/scripts/demo-session.jsonl, then closes the window. Prints what the interface was answered (the transcript)
# and what the demo engine was asked (its record), and exits with Brenvo's
# exit code.
#
#   bash dev/scripts/demo.sh                      headless (Wine's null display)
#   bash dev/scripts/demo.sh --screenshot out.png on a virtual X display, saving
#                                                 a picture of the window
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
screenshot=""
case "${1:-}" in
  "") ;;
  --screenshot)
    [ -n "${2:-}" ] || { echo "usage: $0 [--screenshot FILE.png]" >&2; exit 2; }
    screenshot=$(realpath -m "$2") ;;
  *) echo "usage: $0 [--screenshot FILE.png]" >&2; exit 2 ;;
esac
cd "$repo"
bash dev/scripts/setup.sh
cmake --preset mingw >/dev/null
# The bundle users get: Brenvo.exe with the engine, plugins, data and the
# (demo) tunnel engine beside it.
cmake --build build/windows -j2 --target Brenvo app-op >/dev/null
cmake --install build/windows >/dev/null

build="$repo/build/windows"
work=$(mktemp -d)
pid=""
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Wine sees a Unix absolute path as Z:\...
export BRENVO_ENGINE_LOG="Z:${work//\//\\}\\engine.log"
export BRENVO_INTERFACE_TRANSCRIPT="$work/transcript.jsonl"
# Commands go through a FIFO, so that the window can be photographed before
# the last one closes it. Opened read-write: opening does not wait for Brenvo.
export BRENVO_INTERFACE_SCRIPT="$work/commands"
mkfifo "$BRENVO_INTERFACE_SCRIPT"
exec 3<>"$BRENVO_INTERFACE_SCRIPT"

if [ -n "$screenshot" ]; then
  # A free display number, written by Xvfb once it is ready.
  Xvfb -displayfd 4 -screen 0 640x800x24 -nolisten tcp 4>"$work/display" \
    >/dev/null 2>&1 &
  xvfb=$!
  trap 'cleanup; kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null || true' EXIT
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display")"
  # A prefix that draws on X (the build's own has the null display), in a
  # Wine desktop window, where Wine draws the title bar itself.
  export WINEPREFIX="$build/wineprefix-x11"
  if [ ! -f "$WINEPREFIX/.brenvo-x11" ]; then
    dev/scripts/wine-prefix "$WINEPREFIX"
    export WINEDEBUG=-all
    wine reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 640x800 \
      /f >/dev/null
    wineserver -w
    touch "$WINEPREFIX/.brenvo-x11"
  fi
else
  export BRENVO_BUILD_DIR="$build"
fi

# Waits (up to 60 s) for a transcript line matching the pattern.
wait_for() {
  for _ in $(seq 600); do
    grep -q "$1" "$BRENVO_INTERFACE_TRANSCRIPT" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

dev/scripts/wine-run "$build/runner/Brenvo.exe" &
pid=$!
grep -v '^#' dev/scripts/demo-session.jsonl >&3
if wait_for '"event":"answer","id":"debug"' && [ -n "$screenshot" ]; then
  wait_for '"visible":true'
  sleep 1  # the last answers drawn
  xwd -root -silent | convert xwd:- "$screenshot"
fi
echo '{"window": "close"}' >&3
code=0
wait "$pid" || code=$?
pid=""
# The Wine desktop goes before the display does.
[ -z "$screenshot" ] || wineserver -w

echo "--- transcript (what the interface was answered)"
cat "$BRENVO_INTERFACE_TRANSCRIPT"
echo "--- demo engine record (what the engine was asked)"
cat "$work/engine.log"
[ -z "$screenshot" ] || echo "--- screenshot saved to $screenshot"
echo "--- exit code $code"
exit $code
