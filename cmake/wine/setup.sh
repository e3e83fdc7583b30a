#!/bin/sh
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

# wm_started DISPLAY: waits up to 10 s until a window manager has taken the display's screen.
wm_started() {
  i=0
  until DISPLAY=$1 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    i=$((i + 1))
    [ $i -le 100 ] || return 1
    sleep 0.1
  done
}

# The display for tests that make windows (ctest gives none).
if [ -f "$state/xvfb.pid" ] && kill -0 "$(cat "$state/xvfb.pid")" 2>/dev/null; then
  wm_started "$(cat "$state/display")" || { echo "setup.sh: no window manager on the test display" >&2; exit 1; }
  exit 0
fi
fifo="$state/displayfd"
rm -f "$fifo"
mkfifo "$fifo"
setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
echo $! >"$state/xvfb.pid"
read -r display <"$fifo"
rm -f "$fifo"
echo ":$display" >"$state/display"
# A window manager, as on a desktop: without one Wine waits in vain for some window states.
DISPLAY=":$display" setsid openbox >/dev/null 2>&1 </dev/null &
echo $! >"$state/openbox.pid"
wm_started ":$display" || { echo "setup.sh: openbox did not start on :$display" >&2; exit 1; }
# A running wineserver makes every later start quick.
DISPLAY=":$display" setsid wineserver -p >/dev/null 2>&1 </dev/null &
echo "wine test prefix $WINEPREFIX, display :$display"
