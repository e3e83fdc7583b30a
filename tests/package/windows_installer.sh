#!/usr/bin/env bash
# The Windows installer under Wine, silent: install per user, the program and its Start-menu
# shortcut and its entry among the installed programs exist, the installed program starts and
# Alt+E ends it with exit code 0; uninstall, and nothing of it remains.
# Usage: windows_installer.sh WINE SETUP.exe   (WINEPREFIX and DISPLAY: the test fixture's)
set -u
wine=${1:?usage: windows_installer.sh WINE SETUP.exe}
setup=${2:?usage: windows_installer.sh WINE SETUP.exe}
source "$(dirname "$0")/../realwindow/windows/display.sh"
[ -f "$setup" ] || { echo "FAIL: no installer at $setup (is makensis installed? scripts/install-deps)"; exit 1; }

key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\org.trevasc.Trevasc'
winvar() { "$wine" cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
dir=$(unix_path "$(winvar LOCALAPPDATA)\\Programs\\Trevasc")
link=$(unix_path "$(winvar APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Trevasc.lnk")
reg_value() { "$wine" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v n="$1" '$1 == n {sub(/^ *[^ ]+ +[^ ]+ +/, ""); print}'; }
has_key() { "$wine" reg query "$key" >/dev/null 2>&1 && echo yes || echo no; }
# A run that failed half-way must not decide this one.
rm -rf "$dir" "$link"
"$wine" reg delete "$key" /f >/dev/null 2>&1

"$wine" "$setup" /S >/dev/null 2>&1
check "the silent installer succeeds" "$?" 0
for f in Trevasc.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt Uninstall.exe; do
  check "installed: $f" "$([ -f "$dir/$f" ] && echo yes)" yes
done
check "the Start-menu shortcut exists" "$([ -f "$link" ] && echo yes)" yes
check "the shortcut starts the installed program" \
  "$(grep -c -a 'Programs\\Trevasc\\Trevasc.exe' "$link" 2>/dev/null | awk '{print ($1 > 0)}')" 1
check "installed programs: name" "$(reg_value DisplayName)" "Trevasc"
check "installed programs: version" "$(reg_value DisplayVersion)" "1.0.0"
check "installed programs: publisher" "$(reg_value Publisher)" "The Trevasc developers"
check "installed programs: uninstaller" "$(reg_value UninstallString)" \
  "\"$(winvar LOCALAPPDATA)\\Programs\\Trevasc\\Uninstall.exe\""

# The installed program starts; Alt+E ends it with exit code 0.
program="$dir/Trevasc.exe"
pids=()
start_program 30
end_with_alt_e
[ "$code" = timeout ] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
check "Alt+E ends the installed program with exit code 0" "$code" 0

# The uninstaller runs a copy of itself from the temporary folder and returns at once: wait
# for that copy to finish.
"$wine" "$dir/Uninstall.exe" /S >/dev/null 2>&1
check "the silent uninstaller starts" "$?" 0
gone() { [ -e "$dir" ] || [ -e "$link" ] || [ "$(has_key)" = yes ] && echo no || echo yes; }
wait_until 30 yes gone
check "uninstalled: the program's folder is gone" "$([ -e "$dir" ] && echo present || echo gone)" gone
check "uninstalled: the shortcut is gone" "$([ -e "$link" ] && echo present || echo gone)" gone
check "uninstalled: the entry among the installed programs is gone" "$(has_key)" no

end_report
