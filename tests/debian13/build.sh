#!/usr/bin/env bash
# Builds the program and its tests on this system (the Debian 13 root: Qt 6.8, GCC 14) as CI
# builds them, warnings as errors, in a folder of its own; the build says no warning at all.
# Usage: build.sh SOURCE_DIR
set -u
source_dir=${1:?usage: build.sh SOURCE_DIR}
source "$source_dir/tests/report.sh"
require_tools cmake g++
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
echo "# $(g++ --version | head -n1); Qt $(dpkg-query -W -f='${Version}' qt6-base-dev)"
cmake --preset linux -S "$source_dir" -B "$build" -DTREVASC_WERROR=ON >"$build/configure.log" 2>&1
check "configured" "$?" 0 || sed 's/^/#   /' "$build/configure.log" | tail -n 30
# At most four compilers: it runs beside the other tests.
jobs=$(nproc); [ "$jobs" -le 4 ] || jobs=4
cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1
code=$?
grep -E 'warning:|error:' "$build/build.log" | head -n 20 | sed 's/^/#   /'
check "built with warnings as errors" "$code" 0
check "no warning" "$(grep -c 'warning:' "$build/build.log")" 0
end_report "with $(g++ -dumpfullversion) and Qt 6.8"
