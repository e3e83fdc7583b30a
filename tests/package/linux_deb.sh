#!/usr/bin/env bash
# The Debian package made by CPack from the install rules: its name and control fields, lintian
# without errors or warnings, and the same files as the install rules put under /usr.
# Usage: linux_deb.sh BUILD_DIR EXPECTED_FILES
set -u
build=${1:?usage: linux_deb.sh BUILD_DIR EXPECTED_FILES}
expected=${2:?usage: linux_deb.sh BUILD_DIR EXPECTED_FILES}
source "$(dirname "$0")/../report.sh"
require_tools cpack dpkg-deb dpkg-shlibdeps lintian

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb=$work/trevasc_${version}_amd64.deb
check "the package's file name" "$(cd "$work" && ls ./*.deb)" "./trevasc_1.0.0_amd64.deb"
[ -f "$deb" ] || exit 1

field() { dpkg-deb --field "$deb" "$1"; }
check "Package" "$(field Package)" trevasc
check "Version: the project's" "$(field Version)" "$version"
check "Section" "$(field Section)" science
check "Architecture" "$(field Architecture)" amd64
depends=$(field Depends)
for dep in fonts-wine libqt6widgets6 libqt6gui6 libqt6core6 libxcb1 libc6 libstdc++6; do
  check "Depends names $dep" "$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | grep -cx "$dep")" 1
done

# Errors and warnings fail; informational tags are printed for the reader.
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
code=$?
sed 's/^/lintian: /' "$work/lintian.log"
check "lintian: no error, no warning" "$code:$(grep -c '^[EW]: ' "$work/lintian.log")" "0:0"

dpkg-deb -x "$deb" "$work/root"
check "the package's files are the install rules' files" \
  "$(cd "$work/root/usr" && find . -type f -o -type l | sed 's|^\./||' | sort)" \
  "$(grep -v '^#' "$expected" | sort)"

[ $failures -eq 0 ] && echo "all checks passed" || echo "$failures check(s) failed"
[ $failures -eq 0 ]
