#!/usr/bin/env bash
# The Windows zip made by CPack from the install rules: its name and exactly the program, the
# README as text, the licence and the third-party notices.
# Usage: windows_zip.sh BUILD_DIR
set -u
build=${1:?usage: windows_zip.sh BUILD_DIR}
source "$(dirname "$0")/../report.sh"
require_tools unzip

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
check "the zip's file name" "$(cd "$work" && ls ./*.zip)" "./Trevasc-1.0.0-win64.zip"
zip=$work/Trevasc-1.0.0-win64.zip
[ -f "$zip" ] || exit 1
check "the zip's files" "$(unzip -Z1 "$zip" | grep -v '/$' | sort | tr '\n' ' ')" \
  "Trevasc-1.0.0-win64/LICENSE.txt Trevasc-1.0.0-win64/README.txt Trevasc-1.0.0-win64/THIRD-PARTY-NOTICES.txt Trevasc-1.0.0-win64/Trevasc.exe "
unzip -q "$zip" -d "$work/x"
dir=$work/x/Trevasc-1.0.0-win64
check "Trevasc.exe is the Windows program" "$(head -c 2 "$dir/Trevasc.exe")" "MZ"
check "the README is the project's, with Windows line ends" \
  "$(head -n1 "$dir/README.txt" | od -An -c | tr -s ' ')" " # T r e v a s c \r \n"
check "the licence is MIT" "$(head -n1 "$dir/LICENSE.txt" | tr -d '\r')" "MIT License"
for part in nlohmann/json mingw-w64 winpthreads "GCC Runtime Library Exception"; do
  check "the notices name $part" "$(grep -c "$part" "$dir/THIRD-PARTY-NOTICES.txt" | awk '{print ($1 > 0)}')" 1
done

[ $failures -eq 0 ] && echo "all checks passed" || echo "$failures check(s) failed"
[ $failures -eq 0 ]
