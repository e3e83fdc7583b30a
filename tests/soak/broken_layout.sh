#!/bin/sh
# The program built with a control panel layout that names a handler the form lacks: start-up
# must end with an error report (stderr and the error box) and exit code 1.
# Usage: broken_layout.sh PROGRAM
program=${1:?usage: broken_layout.sh PROGRAM}
err=$(mktemp)
trap 'rm -f "$err"' EXIT
QT_QPA_PLATFORM=offscreen timeout 60 "$program" >/dev/null 2>"$err"
rc=$?
cat "$err"
fail() { echo "FAIL: $1"; exit 1; }
[ "$rc" -eq 1 ] || fail "exit code $rc, expected 1"
grep -q '^Trevasc: .*TFrmmain.*no handler "Button1Clik"' "$err" || fail "no report of the broken layout on stderr"
grep -q '^error box "Trevasc": .*no handler "Button1Clik"' "$err" || fail "no error box with the report"
echo "ok - a broken layout ends start-up with a report and exit code 1"
