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
HOME="$person/home" XDG_CONFIG_HOME="$person/config" XDG_CACHE_HOME="$person/cache" \
  XDG_DATA_HOME="$person/data" XDG_STATE_HOME="$person/state" TMPDIR="$person/tmp" \
  start_trevasc "$program"

click_panel() { click_client "$main" "$@"; }  # click_panel X Y: a click on the control panel
dialog() { timeout 10 xdotool search --sync --onlyvisible --name '^Select Colou?r$' | head -n1; }
dialog_shown() { holds xdotool search --onlyvisible --name '^Select Colou?r$'; }
# html COLOUR: types a colour into the open dialog's HTML field.
html() { xdotool key alt+h ctrl+a; xdotool type --delay 20 "$1"; }
# offers COLOUR WINDOW: "yes" when some pixels of the window have exactly this colour ("#rrggbb").
offers() { [ "$(import -window "$2" -depth 8 txt:- 2>/dev/null | grep -ci " $1 ")" -gt 0 ] && echo yes || echo no; }

click_panel 60 18   # Show mask window
view=$(timeout 10 xdotool search --sync --all --onlyvisible --pid "$pid" --name '^View$' | head -n1)
[ -n "$view" ] || { echo "FAIL: the overlay did not show"; exit 1; }

# The line colour's dialog: a custom colour added, another colour accepted.
click_panel 641 58
d=$(dialog)
check "the line colour's dialog opens" "${d:+yes}" yes
html '#123456'
xdotool key alt+a
check_until "the custom colour is added" yes offers '#123456' "$d"
html '#ff8000'
xdotool key Return
check_until "the line colour's dialog is accepted" no dialog_shown

# The middle line colour's dialog: cancelled.
click_panel 422 109
d=$(dialog)
check "the middle line colour's dialog opens" "${d:+yes}" yes
html '#00ff00'
xdotool key Escape
check_until "the middle line colour's dialog is cancelled" no dialog_shown

# The first dialog again: it still offers the custom colour.
click_panel 641 58
d=$(dialog)
check_until "the line colour's dialog offers its custom colour again" yes offers '#123456' "$d"
xdotool key Escape
wait_until 5 no dialog_shown

# Everything else once, each seen to take: both lists, both scroll bars, the nudges, stay on top on
# and off, the overlay closed and shown again.
xdotool windowactivate --sync "$main"
check_every_setting
wmctrl -i -c "$view"
check_until "the overlay closed" IsUnMapped mapped "$view"
click_panel 60 18
check_until "the overlay shown again" IsViewable mapped "$view"

press_alt_e "$main" "$pid"
check "the program ends with exit code 0" "$exit_code" 0

# What the session left: nothing but what the system keeps for every program: fontconfig's cache
# of the fonts it found, and the address of a session bus that D-Bus started when there was none.
left=$(cd "$person" && find . -mindepth 2 ! -path './cache/fontconfig*' ! -path './home/.dbus*' | sort)
check "the session left nothing in HOME, XDG_CONFIG/CACHE/DATA/STATE_HOME or TMPDIR" "$left" ""
others=$(cd "$person" && find . -mindepth 2 -maxdepth 2 | sort | tr '\n' ' ')
echo "# system caches seen: ${others:-none}"
end_report
