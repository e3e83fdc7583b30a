#!/usr/bin/env bash
# Test fixture: makes the Wine prefix (once; later runs reuse it) and starts a headless display.
# Usage: setup.sh STATE_DIR
set -eu
state=$1
. "$(dirname "$0")/env.sh"
mkdir -p "$state"

# Bump when the prefix settings below change.
version=2
if [ "$(cat "$WINEPREFIX/.trevasc-prefix" 2>/dev/null)" != "$version" ]; then
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  # The control panel's font, Tahoma, as Windows has it: Debian's Wine does not find its own
  # fonts folder, so "Tahoma" would fall back to the wider DejaVu Sans and clip the labels.
  # Wine loads every font in the prefix's Windows fonts folder.
  fonts=""
  for dir in /usr/share/wine/fonts /usr/share/fonts/truetype/wine; do
    [ -f "$dir/tahoma.ttf" ] && fonts=$dir && break
  done
  [ -n "$fonts" ] || { echo "setup.sh: Wine's tahoma.ttf is missing (package fonts-wine)" >&2; exit 1; }
  cp "$fonts/tahoma.ttf" "$fonts/tahomabd.ttf" "$WINEPREFIX/drive_c/windows/Fonts/"
  # A crash must end the test, not wait on a dialog.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  # Wine's inactive caption is 128,128,128, the overlay's key colour: it would vanish.
  wine reg add 'HKCU\Control Panel\Colors' /v InactiveTitle /t REG_SZ /d '96 96 160' /f >/dev/null 2>&1
  wine reg add 'HKCU\Control Panel\Colors' /v GradientInactiveTitle /t REG_SZ /d '96 96 160' /f >/dev/null 2>&1
  wineserver -w
  echo "$version" >"$WINEPREFIX/.trevasc-prefix"
fi

# The display for tests that make windows (ctest gives none), kept for the whole run. The
# library's waits run commands that may fail: each step below says itself when it failed.
set +e
source "$(dirname "$0")/../../tests/realwindow/windows/display.sh"
if [ -f "$state/xvfb.pid" ] && kill -0 "$(cat "$state/xvfb.pid")" 2>/dev/null; then
  DISPLAY=$(cat "$state/display") wait_until 10 yes wm_running ||
    { echo "setup.sh: no window manager on the test display" >&2; exit 1; }
  exit 0
fi
pids=()
start_display
echo "${pids[0]}" >"$state/xvfb.pid"
echo "${pids[1]}" >"$state/openbox.pid"
echo "$DISPLAY" >"$state/display"
# The tests' wineserver, persistent: every later start is quick, and Wine's own processes (the
# desktop, the services) live for the whole run. In the foreground it returns once it serves the
# prefix (and fails when another server has it), so the first test cannot start a server of its
# own beside it, one that would end a few seconds after that test with the desktop on it.
wineserver -k 2>/dev/null
# Its output goes nowhere: the server would keep ctest's pipes open.
wineserver -p >/dev/null 2>&1 </dev/null || { echo "setup.sh: no wineserver for $WINEPREFIX" >&2; exit 1; }
echo "wine test prefix $WINEPREFIX, display $DISPLAY"
