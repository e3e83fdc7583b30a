# The report of the test scripts: one line per check and the count of failures, and the one way to
# wait for an effect. Source it.

failures=0

# fail DESCRIPTION: a failure of the script's own: one line of the report, counted in $failures. A
# script may define on_first_failure (a screenshot, say) to keep what the first failure showed.
fail() {
  echo "FAIL - $1"
  failures=$((failures + 1))
  if [ $failures -eq 1 ] && declare -F on_first_failure >/dev/null; then on_first_failure; fi
  return 0
}

# check DESCRIPTION ACTUAL EXPECTED: one line of the report; a mismatch counts in $failures.
check() {
  if [ "$2" == "$3" ]; then
    echo "ok   - $1"
    return 0
  fi
  fail "$1: got '$2', expected '$3'"
}

# check_differs DESCRIPTION ACTUAL UNWANTED...: ACTUAL is a value read (never empty) and none of
# the UNWANTED ones.
check_differs() {
  local name=$1 actual=$2 unwanted
  shift 2
  [ -n "$actual" ] || { fail "$name: read nothing"; return 0; }
  for unwanted in "$@"; do
    [ "$actual" != "$unwanted" ] || { fail "$name: got '$actual', which it must not be"; return 0; }
  done
  echo "ok   - $name"
}

# wait_until SECONDS WANTED COMMAND...: runs COMMAND until it prints WANTED, for up to SECONDS
# (whole seconds). On a timeout it says what it waited for and what it saw last, and returns 1.
wait_until() {
  local limit=$1 wanted=$2 got end
  shift 2
  end=$((${EPOCHREALTIME/./} + limit * 1000000))
  while :; do
    got=$("$@" 2>/dev/null)
    [ "$got" == "$wanted" ] && return 0
    [ "${EPOCHREALTIME/./}" -lt "$end" ] || break
    sleep 0.05
  done
  echo "#    waited $limit s for \`$*\` to give '$wanted'; it gave '$got'"
  return 1
}

# check_until DESCRIPTION EXPECTED COMMAND...: a check of what COMMAND prints once it shows the
# effect of the action before it (up to $wait_limit seconds, 5 unless set).
check_until() {
  local name=$1 expected=$2
  shift 2
  wait_until "${wait_limit:-5}" "$expected" "$@"
  check "$name" "$("$@")" "$expected"
}

# holds COMMAND...: "yes" when the command succeeds, else "no" (a condition for wait_until).
holds() { "$@" >/dev/null 2>&1 && echo yes || echo no; }

# end_report WHERE: the last line of the report; the script's exit code is 1 after a failure.
end_report() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed${1:+ $1}"
    exit 1
  fi
  echo "all checks passed${1:+ $1}"
  exit 0
}

# require_tools TOOL...: stops the script when a tool that the project installs is missing.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/install-deps)"; exit 1; }
  done
}
