#!/bin/sh
# Runs one test command with the test prefix and the fixture's display.
# Usage: run.sh STATE_DIR COMMAND [ARGS...]
# Output goes through a file: Wine's helper processes (services, explorer) outlive the command and
# would keep ctest's pipes open until they end.
set -u
state=$1
shift
. "$(dirname "$0")/env.sh"
if [ -f "$state/display" ]; then
  DISPLAY=$(cat "$state/display")
  export DISPLAY
fi
log=$(mktemp)
"$@" >"$log" 2>&1 </dev/null
rc=$?
# Wine's console output ends lines with CR LF.
tr -d '\r' <"$log"
rm -f "$log"
exit $rc
