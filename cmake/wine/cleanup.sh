#!/bin/sh
# Test fixture: stops the display and the wineserver started by setup.sh.
set -u
state=$1
. "$(dirname "$0")/env.sh"
wineserver -k 2>/dev/null
if [ -f "$state/openbox.pid" ]; then
  kill "$(cat "$state/openbox.pid")" 2>/dev/null
  rm -f "$state/openbox.pid"
fi
if [ -f "$state/xvfb.pid" ]; then
  kill "$(cat "$state/xvfb.pid")" 2>/dev/null
  rm -f "$state/xvfb.pid" "$state/display"
fi
exit 0
