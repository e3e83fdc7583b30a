# The report of the test scripts: one line per check and the count of failures. Source it.

failures=0

# check DESCRIPTION ACTUAL EXPECTED: one line of the report; a mismatch counts in $failures. A
# script may define on_first_failure (a screenshot, say) to keep what the first failure showed.
check() {
  if [ "$2" == "$3" ]; then
    echo "ok   - $1"
    return 0
  fi
  echo "FAIL - $1: got '$2', expected '$3'"
  failures=$((failures + 1))
  if [ $failures -eq 1 ] && declare -F on_first_failure >/dev/null; then on_first_failure; fi
  return 0
}

# require_tools TOOL...: stops the script when a tool that the project installs is missing.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/install-deps)"; exit 1; }
  done
}
