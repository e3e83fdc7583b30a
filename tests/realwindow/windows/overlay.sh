#!/usr/bin/env bash
# The Windows program under Wine on its own X server with a window manager (Xvfb + openbox),
# driven with xdotool and checked with screenshots and xprop.
# Usage: overlay.sh WINE PATH/TO/Trevasc.exe   (WINEPREFIX: the test prefix)
set -u
wine=${1:?usage: overlay.sh WINE Trevasc.exe}
program=${2:?usage: overlay.sh WINE Trevasc.exe}
convert=$(command -v convert-im6.q16 || command -v convert)

source "$(dirname "$0")/../../report.sh"
source "$(dirname "$0")/display.sh"

pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT

# Private display with a black root, and openbox.
start_display -br
ground="0,0,0"
start_program
# The overlay's X window carries the frame that Wine draws itself (a layered tool window): its
# client area is 305 x 246 at the bottom centre of it, the caption above.
view_client() {
  local x y w h b
  read -r x y w h < <(geometry "$view")
  b=$(((w - 305) / 2))
  echo $((x + b)) $((y + h - 246 - b)) 305 246
}
mapped() { xwininfo -id "$1" | awk '/Map State/{print $3}'; }
has_state() { xprop -id "$1" _NET_WM_STATE | grep -q "$2" && echo yes || echo no; }
pixel() {  # pixel X Y: the screen's colour there as R,G,B (nothing when no screenshot was taken)
  rm -f "$shot"
  import -window root -depth 8 "$shot" 2>/dev/null
  "$convert" "$shot" -crop "1x1+$1+$2" -depth 8 txt:- | awk 'NR==2{print $2}' | tr -d '()' | cut -d, -f1-3
}
shot=$(mktemp --suffix=.png)
click_at() { xdotool mousemove "$1" "$2" sleep 0.1 mousedown 1 sleep 0.05 mouseup 1; sleep 0.4; }
# Moves a window so that its client area starts at X Y; the window manager's frame offset is
# learnt by trying.
place() {
  local x y w h i rx=$2 ry=$3
  for i in 1 2 3 4; do
    xdotool windowmove "$1" "$rx" "$ry"
    sleep 0.4
    read -r x y w h < <(geometry "$1")
    [ "$x $y" == "$2 $3" ] && return
    rx=$((rx + $2 - x))
    ry=$((ry + $3 - y))
  done
}

view=$(xdotool search --name '^View$' | head -n1)
check "the overlay exists hidden at start" "$(mapped "${view:-0}")" "IsUnMapped"
check "the control panel has a taskbar entry" "$(has_state "$main" SKIP_TASKBAR)" "no"

# "Show mask window", with the panel out of the overlay's way.
place "$main" 0 700
read -r mx my mw mh < <(geometry "$main")
click_at $((mx + 60)) $((my + 18))
for i in $(seq 50); do [ "$(mapped "$view")" == "IsViewable" ] && break; sleep 0.1; done
check "Show mask window shows the overlay" "$(mapped "$view")" "IsViewable"
read -r fx fy fw fh < <(geometry "$view")
check "overlay frame is wider than the client by equal borders" "$(( fw > 305 && (fw - 305) % 2 == 0 ))" "1"
read -r vx vy vw vh < <(view_client)

# No label covers a control: the lists' white faces beside "300" and "1", whose labels reach
# into them in this font, and the middle colour panel's blue beside the label "Middle line color".
read -r mx my mw mh < <(geometry "$main")
check "the radius list shows its face where its label reaches" "$(pixel $((mx + 374)) $((my + 19)))" "255,255,255"
check "the thickness list shows its face where its label reaches" "$(pixel $((mx + 233)) $((my + 19)))" "255,255,255"
check "the middle colour panel shows its colour beside its label" "$(pixel $((mx + 404)) $((my + 109)))" "0,0,255"

# Default scene: centre (152, 123), line 1 at 45 degrees, line 2 at 0, middle line blue.
check "centre pixel is the middle line colour" "$(pixel $((vx + 152)) $((vy + 123)))" "0,0,255"
check "line 1 is red" "$(pixel $((vx + 200)) $((vy + 171)))" "255,0,0"
check "line 2 is red" "$(pixel $((vx + 300)) $((vy + 123)))" "255,0,0"
check "grey is see-through" "$(pixel $((vx + 20)) $((vy + 200)))" "$ground"

# Owned tool window: transient for the panel, no taskbar entry.
check "overlay is transient for the panel" \
  "$(printf '%d' "$(xprop -id "$view" WM_TRANSIENT_FOR | awk '/window id/{print $NF}')" 2>/dev/null)" "$main"
check "overlay has no taskbar entry" "$(has_state "$view" SKIP_TASKBAR)" "yes"

# Click-through: "Stay on top" lies under a see-through pixel of the overlay and takes the click.
place "$main" $((vx + 20 - 474)) $((vy + 200 - 109))
click_at $((vx + 20)) $((vy + 200))
check "a click on grey reaches the check box beneath: panel on top" "$(has_state "$main" STATE_ABOVE)" "yes"
check "stay on top: overlay on top" "$(has_state "$view" STATE_ABOVE)" "yes"
click_at $((vx + 20)) $((vy + 200))
check "stay on top off: panel" "$(has_state "$main" STATE_ABOVE)" "no"
check "stay on top off: overlay" "$(has_state "$view" STATE_ABOVE)" "no"

# Nudges: "Right" then "Down" move the overlay by one pixel each.
read -r mx my mw mh < <(geometry "$main")
click_at $((mx + 215)) $((my + 109))
click_at $((mx + 171)) $((my + 123))
read -r nx ny nw nh < <(view_client)
check "nudges move the overlay by one pixel" "$((nx - vx)) $((ny - vy))" "1 1"

# Drag by a drawn pixel (line 2, red): the overlay follows the pointer.
place "$main" 0 700
read -r vx vy vw vh < <(view_client)
xdotool mousemove $((vx + 300)) $((vy + 123)) sleep 0.1 mousedown 1 sleep 0.1
for s in 10 20 30 40; do xdotool mousemove $((vx + 300 + s)) $((vy + 123 + s * 3 / 4)) sleep 0.05; done
xdotool mouseup 1
sleep 0.5
read -r dx dy dw dh < <(view_client)
check "dragging a line moves the overlay" "$((dx - vx)) $((dy - vy))" "40 30"
check "the drag keeps the drawing" "$(pixel $((dx + 152)) $((dy + 123)))" "0,0,255"

# A back-to-back press and release on a line is over at once: the overlay does not follow the
# pointer afterwards. (Escape ends a move that did stick, so that the checks below can run.)
read -r vx vy vw vh < <(view_client)
xdotool mousemove $((vx + 300)) $((vy + 123)) sleep 0.3 mousedown 1 mouseup 1
sleep 0.3
for s in 10 20 30 40; do xdotool mousemove $((vx + 300 + s)) $((vy + 123 + s)) sleep 0.05; done
sleep 0.5
read -r sx sy sw sh < <(view_client)
check "a very short click on a line leaves no move behind" "$((sx - vx)) $((sy - vy))" "0 0"
xdotool key Escape
sleep 0.3

# While a colour dialog is open neither window takes input: a line does not drag the overlay and
# its close box does not hide it. The dialog is moved out of the overlay's way first.
read -r mx my mw mh < <(geometry "$main")
click_at $((mx + 641)) $((my + 58))
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^Color$' | head -n1)
check "the line colour panel opens a colour dialog" "${dialog:+yes}" "yes"
xdotool windowmove "$dialog" 0 0
sleep 0.4
read -r vx vy vw vh < <(view_client)
xdotool mousemove $((vx + 300)) $((vy + 123)) sleep 0.1 mousedown 1 sleep 0.1
for s in 10 20 30 40; do xdotool mousemove $((vx + 300 + s)) $((vy + 123 + s)) sleep 0.05; done
xdotool mouseup 1
sleep 0.5
read -r dx dy dw dh < <(view_client)
check "a line does not drag the overlay while a colour dialog is open" "$((dx - vx)) $((dy - vy))" "0 0"
read -r fx fy fw fh < <(geometry "$view")
b=$(((fw - 305) / 2))
caption=$((fh - 246 - 2 * b))
click_at $((fx + fw - b - caption / 2 - 1)) $((fy + b + caption / 2))
check "the close box does not hide the overlay while a colour dialog is open" "$(mapped "$view")" "IsViewable"
xdotool windowactivate --sync "$dialog" 2>/dev/null
sleep 0.3
xdotool key Escape
dialog_shown() { xdotool search --onlyvisible --name '^Color$' >/dev/null && echo yes || echo no; }
for i in $(seq 30); do [ "$(dialog_shown)" == "yes" ] || break; sleep 0.1; done
check "Escape closes the colour dialog" "$(dialog_shown)" "no"

# Minimising the panel hides the overlay; restoring brings both back.
xdotool windowminimize "$main"
sleep 0.8
check "minimised panel hides the overlay" "$(mapped "$view")" "IsUnMapped"
xdotool windowmap "$main" 2>/dev/null
xdotool windowactivate "$main" 2>/dev/null
sleep 0.8
check "restored panel brings the overlay back" "$(mapped "$view")" "IsViewable"

end_with_alt_e
check "Alt+E ends the program with exit code 0" "$code" "0"

# Log-off: Windows asks every program; this one agrees and ends with exit code 0.
kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
"$wine" "$program" >/dev/null 2>&1 &
program_pid=$!
timeout 20 xdotool search --sync --onlyvisible --name '^Trevasc \(v1\.0\)$' >/dev/null
"$wine" wineboot --end-session >/dev/null 2>&1
code=timeout
for i in $(seq 100); do
  if ! kill -0 "$program_pid" 2>/dev/null; then wait "$program_pid"; code=$?; break; fi
  sleep 0.1
done
check "log-off ends the program with exit code 0" "$code" "0"

rm -f "$shot"
[ "$failures" -eq 0 ] && echo "all real-window checks passed" || echo "$failures real-window checks failed"
[ "$failures" -eq 0 ]
