#!/usr/bin/env bash
# Test fixture: stops the display and the wineserver started by setup.sh, and waits until the X
# server has gone: the next run's server would otherwise race it for its display.
set -u
state=$1
. "$(dirname "$0")/env.sh"
source "$(dirname "$0")/../../tests/report.sh"
wineserver -k 2>/dev/null
for name in openbox xvfb; do
  [ -f "$state/$name.pid" ] || continue
  pid=$(cat "$state/$name.pid")
  kill "$pid" 2>/dev/null
  wait_until 10 no holds kill -0 "$pid" >/dev/null
  rm -f "$state/$name.pid"
done
rm -f "$state/display"
exit 0
