#!/usr/bin/env bash
# The Debian package made by CPack from the install rules: its name and control fields, the
# architecture of the program inside it, lintian without errors or warnings, the same files as
# the install rules put under /usr, and its program started on Xvfb.
# Usage: linux_deb.sh BUILD_DIR EXPECTED_FILES
set -u
build=${1:?usage: linux_deb.sh BUILD_DIR EXPECTED_FILES}
expected=${2:?usage: linux_deb.sh BUILD_DIR EXPECTED_FILES}
source "$(dirname "$0")/../realwindow/linux/xsession.sh"
require_x_tools
require_tools cpack dpkg-deb dpkg-shlibdeps dpkg-architecture lintian readelf

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
debs=("$work"/*.deb)
check "cpack made one package" "${#debs[@]}:$([ -f "${debs[0]}" ] && echo found)" "1:found"
deb=${debs[0]}
[ -f "$deb" ] || exit 1
dpkg-deb -x "$deb" "$work/root"

# The architecture is the one that the program inside was built for, in Debian's words.
machine=$(readelf -h "$work/root/usr/bin/trevasc" | sed -n 's/^ *Machine: *//p')
case "$machine" in
  "Advanced Micro Devices X86-64") arch=amd64 ;;
  AArch64) arch=arm64 ;;
  *) arch="(a program for '$machine')" ;;
esac
check "the package's file name" "${deb##*/}" "trevasc_1.0.0_$arch.deb"
field() { dpkg-deb --field "$deb" "$1"; }
check "Package" "$(field Package)" trevasc
check "Version: the project's" "$(field Version)" "$version"
check "Section" "$(field Section)" science
check "Architecture: the program's" "$(field Architecture)" "$arch"
depends=$(field Depends)
names_once() { [ -n "$1" ] && tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | grep -cx "$1"; }
check "Depends names fonts-wine" "$(names_once fonts-wine)" 1
# The libraries by the names of their packages on the machine that built it (libqt6core6 on
# Debian 12, libqt6core6t64 on 13), for the package's architecture.
multiarch=$(dpkg-architecture -A "$arch" -q DEB_HOST_MULTIARCH 2>/dev/null)
lib_package() { dpkg -S "*/$multiarch/$1" 2>/dev/null | head -n1 | sed 's/[:,].*//'; }
for lib in libQt6Widgets.so.6 libQt6Gui.so.6 libQt6Core.so.6 libxcb.so.1 libxcb-shape.so.0 libc.so.6 libstdc++.so.6; do
  dep=$(lib_package "$lib")
  check "Depends names the package of $lib (${dep:-none found})" "$(names_once "$dep")" 1
done

# Errors and warnings fail; informational tags are printed for the reader.
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
code=$?
sed 's/^/lintian: /' "$work/lintian.log"
check "lintian: no error, no warning" "$code:$(grep -c '^[EW]: ' "$work/lintian.log")" "0:0"

check "the package's files are the install rules' files" \
  "$(cd "$work/root/usr" && find . -type f -o -type l | sed 's|^\./||' | sort)" \
  "$(grep -v '^#' "$expected" | sort)"

# The packaged program starts (under TREVASC_EMULATOR when built for another processor) and
# Alt+E ends it with exit code 0.
start_x 1280x800
trap 'stop_x; rm -rf "$work"' EXIT   # start_x set its own
start_trevasc "$work/root/usr/bin/trevasc"
press_alt_e "$main" $pid
check "Alt+E ends the packaged program with exit code 0" "$exit_code" 0

[ $failures -eq 0 ] && echo "all checks passed" || echo "$failures check(s) failed"
[ $failures -eq 0 ]
