#!/usr/bin/env bash
# The Windows program under Wine on its own X server with a window manager (Xvfb + openbox),
# driven with xdotool and checked with screenshots and xprop.
# Usage: overlay.sh WINE PATH/TO/Trevasc.exe   (WINEPREFIX: the test prefix)
set -u
wine=${1:?usage: overlay.sh WINE Trevasc.exe}
program=${2:?usage: overlay.sh WINE Trevasc.exe}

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
  read -r x y w h < <(window_geometry "$view")
  b=$(((w - 305) / 2))
  echo $((x + b)) $((y + h - 246 - b)) 305 246
}
# Moves a window so that its client area starts at X Y; the window manager's frame offset is
# learnt by trying. A window that does not get there is a failure of the script.
place() {
  local x y w h i rx=$2 ry=$3 before
  for i in 1 2 3 4; do
    before=$(client_pos "$1")
    xdotool windowmove "$1" "$rx" "$ry"
    wait_until 2 yes moved_or_at "$1" "$before" "$2 $3" >/dev/null
    read -r x y w h < <(window_geometry "$1")
    [ "$x $y" == "$2 $3" ] && return 0
    rx=$((rx + $2 - x))
    ry=$((ry + $3 - y))
  done
  echo "FAIL: the window $1 could not be placed at $2 $3 (it is at $x $y)"
  exit 1
}
# moved_or_at ID "X Y" "X Y": "yes" once the window has left the first place or is at the second.
moved_or_at() { local now; now=$(client_pos "$1"); { [ "$now" != "$2" ] || [ "$now" = "$3" ]; } && echo yes || echo no; }
view_pos() { view_client | awk '{print $1, $2}'; }

view=$(xdotool search --name '^View$' | head -n1)
check "the overlay exists hidden at start" "$(mapped "${view:-0}")" "IsUnMapped"
check "the control panel has a taskbar entry" "$(has_state "$main" SKIP_TASKBAR)" "no"

# "Show mask window", with the panel out of the overlay's way.
place "$main" 0 700
read -r mx my mw mh < <(window_geometry "$main")
click_at $((mx + 60)) $((my + 18))
check_until "Show mask window shows the overlay" IsViewable mapped "$view"
read -r fx fy fw fh < <(window_geometry "$view")
check "overlay frame is wider than the client by equal borders" "$(( fw > 305 && (fw - 305) % 2 == 0 ))" "1"
read -r vx vy vw vh < <(view_client)

# No label covers a control: the lists' white faces beside "300" and "1", whose labels reach
# into them in this font, and the middle colour panel's blue beside the label "Middle line color".
read -r mx my mw mh < <(window_geometry "$main")
check "the radius list shows its face where its label reaches" "$(pixel $((mx + 374)) $((my + 19)))" "255,255,255"
check "the thickness list shows its face where its label reaches" "$(pixel $((mx + 233)) $((my + 19)))" "255,255,255"
check "the middle colour panel shows its colour beside its label" "$(pixel $((mx + 404)) $((my + 109)))" "0,0,255"

# Default scene: centre (152, 123), line 1 at 45 degrees, line 2 at 0, middle line blue.
check_until "centre pixel is the middle line colour" 0,0,255 pixel $((vx + 152)) $((vy + 123))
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
check_until "a click on grey reaches the check box beneath: panel on top" yes has_state "$main" STATE_ABOVE
check_until "stay on top: overlay on top" yes has_state "$view" STATE_ABOVE
click_at $((vx + 20)) $((vy + 200))
check_until "stay on top off: panel" no has_state "$main" STATE_ABOVE
check_until "stay on top off: overlay" no has_state "$view" STATE_ABOVE

# Nudges: each button moves the overlay by exactly one pixel.
read -r mx my mw mh < <(window_geometry "$main")
for nudge in "Right 215 109 1 0" "Down 171 123 0 1" "Left 127 109 -1 0" "Up 171 97 0 -1"; do
  read -r name bx by dx dy <<<"$nudge"
  read -r px py < <(view_pos)
  click_at $((mx + bx)) $((my + by))
  check_until "$name moves the overlay by one pixel" "$((px + dx)) $((py + dy))" view_pos
done

# Drag by a drawn pixel (line 2, red): the overlay follows the pointer.
place "$main" 0 700
read -r vx vy vw vh < <(view_client)
xdotool mousemove $((vx + 300)) $((vy + 123)) sleep 0.1 mousedown 1 sleep 0.1
for s in 10 20 30 40; do xdotool mousemove $((vx + 300 + s)) $((vy + 123 + s * 3 / 4)) sleep 0.05; done
xdotool mouseup 1
check_until "dragging a line moves the overlay" "$((vx + 40)) $((vy + 30))" view_pos
read -r dx dy dw dh < <(view_client)
check_until "the drag keeps the drawing" 0,0,255 pixel $((dx + 152)) $((dy + 123))

# A back-to-back press and release on a line is over at once: the overlay does not follow the
# pointer afterwards. (Escape ends a move that did stick, so that the checks below can run.)
read -r vx vy vw vh < <(view_client)
xdotool mousemove $((vx + 300)) $((vy + 123)) sleep 0.3 mousedown 1 mouseup 1
sleep 0.3
for s in 10 20 30 40; do xdotool mousemove $((vx + 300 + s)) $((vy + 123 + s)) sleep 0.05; done
# A move that rightly never started leaves nothing to wait for.
sleep 0.5
check "a very short click on a line leaves no move behind" "$(view_pos)" "$vx $vy"
xdotool key Escape
wait_until 5 "$vx $vy" view_pos

# While a colour dialog is open neither window takes input: a line does not drag the overlay and
# its close box does not hide it. The dialog is moved out of the overlay's way first.
read -r mx my mw mh < <(window_geometry "$main")
click_at $((mx + 641)) $((my + 58))
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^Color$' | head -n1)
check "the line colour panel opens a colour dialog" "${dialog:+yes}" "yes"
move_window "$dialog" 0 0
read -r vx vy vw vh < <(view_client)
xdotool mousemove $((vx + 300)) $((vy + 123)) sleep 0.1 mousedown 1 sleep 0.1
for s in 10 20 30 40; do xdotool mousemove $((vx + 300 + s)) $((vy + 123 + s)) sleep 0.05; done
xdotool mouseup 1
# A drag that is rightly refused leaves nothing to wait for.
sleep 0.5
check "a line does not drag the overlay while a colour dialog is open" "$(view_pos)" "$vx $vy"
read -r fx fy fw fh < <(window_geometry "$view")
b=$(((fw - 305) / 2))
caption=$((fh - 246 - 2 * b))
click_at $((fx + fw - b - caption / 2 - 1)) $((fy + b + caption / 2))
# A click that is rightly refused leaves nothing to wait for.
sleep 0.4
check "the close box does not hide the overlay while a colour dialog is open" "$(mapped "$view")" "IsViewable"
xdotool windowactivate --sync "$dialog" 2>/dev/null
wait_until 5 "$dialog" xdotool getactivewindow
xdotool key Escape
dialog_shown() { holds xdotool search --onlyvisible --name '^Color$'; }
check_until "Escape closes the colour dialog" no dialog_shown

# Hidden by its close box and shown again, the overlay ticked to stay on top (before it was
# closed, or while it was hidden) is still on top: above another program that is active over it.
place "$main" 0 700
read -r mx my mw mh < <(window_geometry "$main")
for sequence in "tick close" "close tick"; do
  for step in $sequence; do
    case $step in
      tick)
        click_at $((mx + 474)) $((my + 109))
        wait_until 5 yes has_state "$main" STATE_ABOVE || fail "stay on top did not reach the panel" ;;
      close)
        read -r fx fy fw fh < <(window_geometry "$view")
        click_at $((fx + fw - b - caption / 2 - 1)) $((fy + b + caption / 2))
        wait_until 5 IsUnMapped mapped "$view" || fail "the close box did not hide the overlay" ;;
    esac
  done
  click_at $((mx + 60)) $((my + 18))
  check_until "shown again after \"$sequence\", the overlay stays on top" yes has_state "$view" STATE_ABOVE
  read -r vx vy vw vh < <(view_client)
  xmessage -title other -buttons '' -bg '#c83232' -geometry "330x420+$((vx + 60))+$((vy + 40))" 'another program' >/dev/null 2>&1 &
  other_pid=$!
  pids+=($other_pid)
  other=$(timeout 10 xdotool search --sync --onlyvisible --name '^other$' | head -n1)
  [ -n "$other" ] && wait_until 5 yes framed "$other" || { echo "FAIL: the other program's window did not appear"; exit 1; }
  xdotool windowactivate "$other" 2>/dev/null
  wait_until 5 "$other" active_window
  check_until "shown again after \"$sequence\", its lines stay above the active program" 0,0,255 \
    pixel $((vx + 152)) $((vy + 123))
  kill "$other_pid" 2>/dev/null
  wait_until 5 no holds xdotool search --onlyvisible --name '^other$'
  click_at $((mx + 474)) $((my + 109))
  wait_until 5 no has_state "$view" STATE_ABOVE || fail "stay on top did not leave the overlay"
done

# Minimising the panel hides the overlay; restoring brings both back.
xdotool windowminimize "$main"
check_until "minimised panel hides the overlay" IsUnMapped mapped "$view"
xdotool windowmap "$main" 2>/dev/null
xdotool windowactivate "$main" 2>/dev/null
check_until "restored panel brings the overlay back" IsViewable mapped "$view"

end_with_alt_e
check "Alt+E ends the program with exit code 0" "$code" "0"

# Log-off: Windows asks every program; this one agrees and ends with exit code 0.
kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
"$wine" "$program" >/dev/null 2>&1 &
program_pid=$!
[ -n "$(timeout 20 xdotool search --sync --onlyvisible --name '^Trevasc \(v1\.0\)$')" ] ||
  { echo "FAIL: the control panel did not appear again"; exit 1; }
"$wine" wineboot --end-session >/dev/null 2>&1
code=timeout
if wait_until 10 no holds kill -0 "$program_pid"; then wait "$program_pid"; code=$?; fi
check "log-off ends the program with exit code 0" "$code" "0"
end_report
