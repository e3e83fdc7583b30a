#!/usr/bin/env bash
# `cmake --install` into a temporary DESTDIR under a prefix of its own: the file list, the desktop
# entry and the AppStream metadata validated, and the installed program started on Xvfb.
# Usage: linux_install.sh BUILD_DIR EXPECTED_FILES
set -u
build=${1:?usage: linux_install.sh BUILD_DIR EXPECTED_FILES}
expected=${2:?usage: linux_install.sh BUILD_DIR EXPECTED_FILES}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../realwindow/linux/xsession.sh"
source "$here/installed_program.sh"
require_x_tools
require_tools desktop-file-validate appstreamcli

dest=$(mktemp -d)
trap 'stop_x; rm -rf "$dest"' EXIT
prefix=/usr/local
DESTDIR=$dest cmake --install "$build" --prefix "$prefix" --strip >"$dest.log" 2>&1 ||
  { cat "$dest.log"; rm -f "$dest.log"; echo "FAIL: cmake --install"; exit 1; }
rm -f "$dest.log"
root=$dest$prefix

check "only the prefix is written" "$(cd "$dest" && find . -mindepth 1 -maxdepth 3 -type d | sort | tr '\n' ' ')" \
  "./usr ./usr/local ./usr/local/bin ./usr/local/share "
check "installed files" "$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)" \
  "$(grep -v '^#' "$expected" | sort)"
check "the program is executable" "$([ -x "$root/bin/trevasc" ] && echo yes)" yes

desktop=$root/share/applications/org.trevasc.Trevasc.desktop
metainfo=$root/share/metainfo/org.trevasc.Trevasc.metainfo.xml
check "desktop-file-validate says nothing" "$(desktop-file-validate "$desktop" 2>&1)" ""
# The one pedantic note allowed: the id has capitals. It is the Windows version record's
# ProgramID and the desktop entry's name, which keep the program's own spelling.
issues() { grep -E '^ *[EWIP]: ' | grep -v ': cid-contains-uppercase-letter org\.trevasc\.Trevasc$'; }
out=$(appstreamcli validate --pedantic --no-net --no-color "$metainfo" 2>&1)
check "appstreamcli validate --pedantic" "$?:$(issues <<<"$out")" "0:"
# The installed tree as a software centre reads it: metadata, desktop entry and icon together.
out=$(appstreamcli validate-tree --pedantic --no-net --no-color "$root" 2>&1)
check "appstreamcli validate-tree --pedantic" "$?:$(issues <<<"$out")" "0:"
check "the icon sizes are PNGs of their size" \
  "$(for d in "$root"/share/icons/hicolor/*x*/apps; do identify -format '%wx%h ' "$d/org.trevasc.Trevasc.png"; done)" \
  "16x16 24x24 256x256 32x32 48x48 "

start_x 1280x800
trap 'stop_x; rm -rf "$dest"' EXIT   # start_x set its own
check_installed_program "$root/bin/trevasc" "$desktop"

[ $failures -eq 0 ] && echo "all checks passed" || echo "$failures check(s) failed"
[ $failures -eq 0 ]
