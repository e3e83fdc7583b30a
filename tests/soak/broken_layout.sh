#!/usr/bin/env bash
# The program built with a control panel layout that names a handler the form lacks: start-up
# must end with an error report (stderr and the error box) and exit code 1.
# Usage: broken_layout.sh PROGRAM
set -u
program=${1:?usage: broken_layout.sh PROGRAM}
source "$(dirname "$0")/../report.sh"
err=$(mktemp)
trap 'rm -f "$err"' EXIT
QT_QPA_PLATFORM=offscreen timeout 60 "$program" >/dev/null 2>"$err"
rc=$?
sed 's/^/#    /' "$err"
check "a broken layout ends start-up with exit code 1" "$rc" 1
check "the report of the broken layout on stderr" \
  "$(grep -c '^Trevasc: .*TFrmmain.*no handler "Button1Clik"' "$err")" 1
check "the error box with the report" "$(grep -c '^error box "Trevasc": .*no handler "Button1Clik"' "$err")" 1
end_report
