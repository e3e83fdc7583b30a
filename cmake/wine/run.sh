#!/bin/sh
# Runs one test command with the test prefix and the fixture's display.
# Usage: run.sh STATE_DIR COMMAND [ARGS...]
set -eu
state=$1
shift
. "$(dirname "$0")/env.sh"
if [ -f "$state/display" ]; then
  DISPLAY=$(cat "$state/display")
  export DISPLAY
fi
exec "$@"
