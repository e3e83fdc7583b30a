#!/bin/sh
# Runs a GoogleTest program and gives ctest the outcome of its cases, which the exit code alone
# hides: a run of no case passes, and so does a run whose cases all skipped.
# Exit 0: at least one case ran and every one passed. Exit 77 (the tests' SKIP_RETURN_CODE): every
# case skipped. Anything else fails: a failed case, no case at all (a filter that matches nothing),
# skipped cases among passed ones (ctest could show only one of the two: a case that may skip
# needs a suite of its own), and with --suite, a case of another suite.
# Usage: gtest_outcome.sh [--suite NAME] COMMAND [ARGS...]
set -u
suite=""
if [ "$1" = --suite ]; then
  suite=$2
  shift 2
fi
log=$(mktemp)
"$@" >"$log" 2>&1
rc=$?
cat "$log"
# Wine's console output ends lines with CR LF.
out=$(tr -d '\r' <"$log")
rm -f "$log"
fail() {
  echo "gtest_outcome: FAIL: $*"
  exit 1
}
[ "$rc" -eq 0 ] || fail "the program ended with $rc"
count() {  # the number at the start of the summary line that begins with $1
  printf '%s\n' "$out" | sed -n "s/^$1 \([0-9][0-9]*\) test.*/\1/p" | head -n 1
}
ran=$(count '\[==========\]')
passed=$(count '\[  PASSED  \]')
skipped=$(count '\[  SKIPPED \]')
[ -n "$ran" ] && [ -n "$passed" ] || fail "no GoogleTest summary in the output"
[ "$ran" -gt 0 ] || fail "no case ran: the filter matches nothing"
if [ -n "$suite" ]; then
  others=$(printf '%s\n' "$out" | sed -n 's/^\[ RUN      \] \([^.]*\)\..*/\1/p' | grep -vxF "$suite" | sort -u)
  [ -z "$others" ] || fail "cases of suites other than $suite ran (re-run cmake to give each its own test): $others"
fi
skipped=${skipped:-0}
[ "$passed" -eq 0 ] || [ "$skipped" -eq 0 ] ||
  fail "$skipped of $ran cases skipped among passed ones: give the cases that may skip a suite of their own"
[ "$skipped" -eq 0 ] || exit 77
[ "$passed" -eq "$ran" ] || fail "$passed of $ran cases passed"
