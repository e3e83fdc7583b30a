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
source "$(dirname "$0")/../../report.sh"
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
  read -r x y w h < <(geometry "$main")
  xdotool mousemove $((x + $1)) $((y + $2)) sleep 0.1 mousedown 1 sleep 0.05 mouseup 1
  sleep 0.4
}
dialog() { timeout 10 xdotool search --sync --onlyvisible --name '^Color$' | head -n1; }
gone() { ! xdotool search --onlyvisible --name '^Color$' >/dev/null 2>&1; }
# rgb R G B: types a colour into the open dialog's fields (opened to its custom part).
rgb() {
  xdotool key alt+r ctrl+a type "$1"; xdotool key Tab ctrl+a type "$2"; xdotool key Tab ctrl+a type "$3"; sleep 0.2
}
# shows R,G,B WINDOW: how many pixels of the window have exactly this colour.
shows() { import -window "$2" -depth 8 txt:- 2>/dev/null | grep -c "($1)"; }

click_panel 60 18   # Show mask window
view=$(timeout 10 xdotool search --sync --onlyvisible --name '^View$' | head -n1)
check "the overlay is shown" "${view:+yes}" yes

# The line colour's dialog: a custom colour added, another colour accepted.
click_panel 641 58
d=$(dialog)
check "the line colour's dialog opens" "${d:+yes}" yes
xdotool key alt+d
sleep 0.3
rgb 18 52 86
xdotool key alt+a
sleep 0.2
rgb 255 128 0
xdotool key Return
for i in $(seq 50); do gone && break; sleep 0.1; done
check "the line colour's dialog is accepted" "$(gone && echo closed)" closed

# The middle line colour's dialog: cancelled.
click_panel 422 109
d=$(dialog)
check "the middle line colour's dialog opens" "${d:+yes}" yes
xdotool key Escape
for i in $(seq 50); do gone && break; sleep 0.1; done

# The first dialog again: it still offers the custom colour.
click_panel 641 58
d=$(dialog)
sleep 0.3
check "the line colour's dialog offers its custom colour again" "$([ "$(shows 18,52,86 "$d")" -gt 0 ] && echo yes)" yes
xdotool key Escape
for i in $(seq 50); do gone && break; sleep 0.1; done

# Everything else once: both lists, both scroll bars, the nudges, stay on top on and off, the
# overlay closed and shown again.
click_panel 257 18; xdotool key Down Return; sleep 0.2
click_panel 400 18; xdotool key Down Return; sleep 0.2
click_panel 612 47; click_panel 612 70
for b in "171 97" "171 123" "125 109" "215 109"; do click_panel $b; done
click_panel 474 109; click_panel 474 109
xdotool windowactivate --sync "$view" 2>/dev/null; xdotool key alt+F4; sleep 0.3
click_panel 60 18

end_with_alt_e
check "the program ends with exit code 0" "$code" 0
wineserver -w

snapshot after
check "the user's registry is as before the session" "$(diff "$tmp/wine.reg" "$tmp/after.reg")" ""
check "the user's folders are as before the session" "$(diff "$tmp/wine.files" "$tmp/after.files")" ""

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
