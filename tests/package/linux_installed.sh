#!/usr/bin/env bash
# The Debian package as apt installed it on this system (the Debian 13 root of the tests): its
# files, the desktop entry and the AppStream metadata validated with this system's own tools, and
# the installed program started from the path the package gives it.
# Usage: linux_installed.sh EXPECTED_FILES
set -u
expected=${1:?usage: linux_installed.sh EXPECTED_FILES}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../realwindow/linux/xsession.sh"
source "$here/installed_program.sh"
require_x_tools
require_tools dpkg-query desktop-file-validate appstreamcli

check "the package is installed" "$(dpkg-query -W -f='${Status}' trevasc 2>&1)" "install ok installed"
check "its files are the install rules' files" \
  "$(dpkg-query -L trevasc | while read -r f; do [ -d "$f" ] || echo "${f#/usr/}"; done | sort)" \
  "$(grep -v '^#' "$expected" | sort)"

desktop=/usr/share/applications/org.trevasc.Trevasc.desktop
metainfo=/usr/share/metainfo/org.trevasc.Trevasc.metainfo.xml
check "desktop-file-validate says nothing" "$(desktop-file-validate "$desktop" 2>&1)" ""
# Allowed: the id's capitals (the program's own spelling, as on the build machine), and
# AppStream 1.0's notes on developer_name: the developer element that 1.0 asks for instead is
# unknown to the build machine's 0.16, and 1.0 still reads developer_name.
issues() {
  grep -E '^ *[EWIP]: ' | grep -v -e ': cid-contains-uppercase-letter org\.trevasc\.Trevasc$' \
    -e ': developer-name-tag-deprecated$' -e ': developer-info-missing$'
}
out=$(appstreamcli validate --pedantic --no-net --no-color "$metainfo" 2>&1)
check "appstreamcli validate --pedantic ($(appstreamcli --version | sed 's/.*version: *//'))" \
  "$?:$(issues <<<"$out")" "0:"

start_x 1280x800
check_installed_program trevasc "$desktop"   # from PATH, as the desktop entry starts it
end_report "for the installed package"
