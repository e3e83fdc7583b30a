#!/usr/bin/env bash
# A whole session leaves nothing behind: the program runs with HOME, the XDG folders and TMPDIR in
# fresh folders, shows the overlay, adds a custom colour in one colour dialog and accepts it,
# cancels the other, sets everything once and exits; the folders then hold nothing of Trevasc.
# A custom colour stays offered in its dialog for the rest of the run.
# Usage: stores_nothing.sh PATH/TO/Trevasc
set -u
program=${1:?usage: stores_nothing.sh PATH/TO/Trevasc}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"

require_x_tools
start_x 1280x800 openbox

person=$x_tmp/person
folders=(home config cache data state tmp)
for f in "${folders[@]}"; do mkdir -p "$person/$f"; done
env HOME="$person/home" XDG_CONFIG_HOME="$person/config" XDG_CACHE_HOME="$person/cache" \
  XDG_DATA_HOME="$person/data" XDG_STATE_HOME="$person/state" TMPDIR="$person/tmp" \
  "$program" 2>"$x_tmp/stderr" &
pid=$!
x_pids+=($pid)
main=$(timeout 10 xdotool search --sync --onlyvisible --name '^Trevasc \(v1\.0\)$' | head -n1)
[ -n "$main" ] || { echo "FAIL: the control panel did not appear"; cat "$x_tmp/stderr"; exit 1; }
sleep 0.5

click_panel() {  # click_panel X Y: a click at a point of the control panel's client area
  local x y w h
  read -r x y w h < <(window_geometry "$main")
  xdotool mousemove $((x + $1)) $((y + $2)) click 1
  sleep 0.3
}
dialog() { timeout 10 xdotool search --sync --onlyvisible --name '^Select Colou?r$' | head -n1; }
gone() { ! xdotool search --onlyvisible --name '^Select Colou?r$' >/dev/null 2>&1; }
# html COLOUR: types a colour into the open dialog's HTML field.
html() { xdotool key alt+h ctrl+a; xdotool type --delay 20 "$1"; sleep 0.2; }
# shows COLOUR WINDOW: how many pixels of the window have exactly this colour ("#rrggbb").
shows() {
  import -window "$2" -depth 8 txt:- 2>/dev/null | grep -ci " $1 "
}

click_panel 60 18   # Show mask window
view=$(timeout 10 xdotool search --sync --onlyvisible --name '^View$' | head -n1)
check "the overlay is shown" "$([ -n "$view" ] && echo yes)" yes

# The line colour's dialog: a custom colour added, another colour accepted.
click_panel 641 58
d=$(dialog)
check "the line colour's dialog opens" "$([ -n "$d" ] && echo yes)" yes
html '#123456'
xdotool key alt+a
sleep 0.3
html '#ff8000'
xdotool key Return
wait_for gone
check "the line colour's dialog is accepted" "$(gone && echo closed)" closed

# The middle line colour's dialog: cancelled.
click_panel 422 109
d=$(dialog)
check "the middle line colour's dialog opens" "$([ -n "$d" ] && echo yes)" yes
html '#00ff00'
xdotool key Escape
wait_for gone

# The first dialog again: it opens at the accepted colour and still offers the custom colour.
click_panel 641 58
d=$(dialog)
sleep 0.3
check "the line colour's dialog offers its custom colour again" "$([ "$(shows '#123456' "$d")" -gt 0 ] && echo yes)" yes
xdotool key Escape
wait_for gone

# Everything else once: both lists, both scroll bars, the nudges, stay on top on and off, the
# overlay closed and shown again.
xdotool windowactivate --sync "$main"
click_panel 257 18; xdotool key Down Return; sleep 0.2
click_panel 400 18; xdotool key Down Return; sleep 0.2
click_panel 612 47; click_panel 612 70
for b in "171 97" "171 123" "125 109" "215 109"; do click_panel $b; done
click_panel 474 109; click_panel 474 109
wmctrl -i -c "$view"
sleep 0.3
click_panel 60 18

press_alt_e "$main" "$pid"
check "the program ends with exit code 0" "$exit_code" 0
x_pids=("${x_pids[@]/$pid}")

# What the session left: nothing but what the system keeps for every program: fontconfig's cache
# of the fonts it found, and the address of a session bus that D-Bus started when there was none.
left=$(cd "$person" && find . -mindepth 2 ! -path './cache/fontconfig*' ! -path './home/.dbus*' | sort)
check "the session left nothing in HOME, XDG_CONFIG/CACHE/DATA/STATE_HOME or TMPDIR" "$left" ""
others=$(cd "$person" && find . -mindepth 2 -maxdepth 2 | sort | tr '\n' ' ')
echo "# system caches seen: ${others:-none}"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
