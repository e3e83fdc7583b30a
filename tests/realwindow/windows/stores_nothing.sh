#!/usr/bin/env bash
# A whole session of Trevasc.exe under Wine leaves the user's registry (user.reg) and folders
# (drive_c/users) as they were: it shows the overlay, adds a custom colour in one colour dialog and
# accepts it, cancels the other, sets everything once and exits. The session runs in a copy of the
# test prefix, so that other Wine tests cannot change what is compared. What Wine itself rewrites
# at every start (the times at which registry keys were last written) is measured first with a
# program of Wine's own and left out of the comparison. A custom colour stays offered in its dialog
# for the rest of the run.
# Usage: stores_nothing.sh WINE PATH/TO/Trevasc.exe   (WINEPREFIX: the test prefix)
set -u
wine=${1:?usage: stores_nothing.sh WINE Trevasc.exe}
program=${2:?usage: stores_nothing.sh WINE Trevasc.exe}
source "$(dirname "$0")/display.sh"
require_tools xdotool xwininfo import Xvfb openbox

tmp=$(mktemp -d)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  WINEPREFIX=$tmp/prefix wineserver -k 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# The copy: hard links for Windows' files, real copies of what a run may write.
cp -al "$WINEPREFIX" "$tmp/prefix"
rm -rf "$tmp/prefix/drive_c/users" "$tmp/prefix"/*.reg
cp -a "$WINEPREFIX/drive_c/users" "$tmp/prefix/drive_c/users"
cp -a "$WINEPREFIX"/*.reg "$tmp/prefix/"
export WINEPREFIX=$tmp/prefix

# snapshot NAME: the user's registry without the times of writing, and the list of user files
# with their sizes and contents' checksums.
snapshot() {
  sed -E '/^#time=/d; s/^(\[.*\]) [0-9]+$/\1/' "$WINEPREFIX/user.reg" >"$tmp/$1.reg"
  (cd "$WINEPREFIX/drive_c/users" && find . -type f -exec md5sum {} + | sort -k2; find . | sort) >"$tmp/$1.files"
}

start_display

# What Wine rewrites at every start: a program of its own, started and ended.
"$wine" cmd /c exit >/dev/null 2>&1
wineserver -w
cp "$WINEPREFIX/user.reg" "$tmp/before-raw.reg"
snapshot before
"$wine" cmd /c exit >/dev/null 2>&1
wineserver -w
echo "# what Wine itself rewrites at a start, left out below:"
diff "$tmp/before-raw.reg" "$WINEPREFIX/user.reg" | grep '^>' | sed 's/^>/#  /'
snapshot wine
check "a start of Wine alone changes nothing else" "$(diff "$tmp/before.reg" "$tmp/wine.reg"; diff "$tmp/before.files" "$tmp/wine.files")" ""

start_program 30

click_panel() {  # click_panel X Y: a click at a point of the control panel's client area
  local x y w h
  read -r x y w h < <(window_geometry "$main")
  click_at $((x + $1)) $((y + $2))
}
dialog() { timeout 10 xdotool search --sync --onlyvisible --name '^Color$' | head -n1; }
dialog_shown() { holds xdotool search --onlyvisible --name '^Color$'; }
# rgb R G B: types a colour into the open dialog's fields (opened to its custom part).
rgb() {
  xdotool key alt+r ctrl+a type "$1"; xdotool key Tab ctrl+a type "$2"; xdotool key Tab ctrl+a type "$3"
}
# offers R,G,B WINDOW: "yes" when some pixels of the window have exactly this colour.
offers() { [ "$(import -window "$2" -depth 8 txt:- 2>/dev/null | grep -c "($1)")" -gt 0 ] && echo yes || echo no; }
size_is_not() { [ "$(client_size "$1")" != "$2" ] && echo yes || echo no; }

click_panel 60 18   # Show mask window
view=$(timeout 10 xdotool search --sync --onlyvisible --name '^View$' | head -n1)
[ -n "$view" ] || { echo "FAIL: the overlay did not show"; exit 1; }

# The line colour's dialog: a custom colour added, another colour accepted.
click_panel 641 58
d=$(dialog)
check "the line colour's dialog opens" "${d:+yes}" yes
size=$(client_size "${d:-0}")
xdotool key alt+d
# The dialog widens to show its custom part.
wait_until 5 yes size_is_not "${d:-0}" "$size" >/dev/null
rgb 18 52 86
xdotool key alt+a
check_until "the custom colour is added" yes offers 18,52,86 "${d:-0}"
rgb 255 128 0
xdotool key Return
check_until "the line colour's dialog is accepted" no dialog_shown

# The middle line colour's dialog: cancelled.
click_panel 422 109
d=$(dialog)
check "the middle line colour's dialog opens" "${d:+yes}" yes
xdotool key Escape
check_until "the middle line colour's dialog is cancelled" no dialog_shown

# The first dialog again: it still offers the custom colour.
click_panel 641 58
d=$(dialog)
check_until "the line colour's dialog offers its custom colour again" yes offers 18,52,86 "${d:-0}"
xdotool key Escape
wait_until 5 no dialog_shown

# Everything else once, each seen to take: both lists, both scroll bars, the nudges, stay on top on
# and off, the overlay closed and shown again.
check_every_setting
xdotool windowactivate --sync "$view" 2>/dev/null
wait_until 5 "$view" xdotool getactivewindow
xdotool key alt+F4
check_until "Alt+F4 closes the overlay" IsUnMapped mapped "$view"
click_panel 60 18
check_until "the overlay shown again" IsViewable mapped "$view"

end_with_alt_e
check "the program ends with exit code 0" "$code" 0
wineserver -w

snapshot after
check "the user's registry is as before the session" "$(diff "$tmp/wine.reg" "$tmp/after.reg")" ""
check "the user's folders are as before the session" "$(diff "$tmp/wine.files" "$tmp/after.files")" ""
end_report
