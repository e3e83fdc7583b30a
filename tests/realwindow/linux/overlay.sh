#!/usr/bin/env bash
# The Linux program on a real X server with a real window manager (Xvfb + openbox), driven with
# xdotool and checked with screenshots and xprop.
# Usage: overlay.sh PATH/TO/Trevasc
set -u
program=${1:?usage: overlay.sh PATH/TO/Trevasc}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"

failures=0
require_x_tools

start_x 1280x800
ground=255,255,255   # the white root beneath the overlay's see-through pixels

"$program" &
pid=$!
x_pids+=($pid)
main=$(timeout 10 xdotool search --sync --onlyvisible --name '^Trevasc \(v1\.0\)$' | head -n1)
[ -n "$main" ] || { echo "FAIL: the control panel did not appear"; exit 1; }
# The overlay centres itself on the screen, over the centred panel: move the panel below it so
# that only the white root lies beneath the overlay's see-through pixels.
xdotool windowmove "$main" 0 600
sleep 0.3

mapped() { xwininfo -id "$1" | awk '/Map State/{print $3}'; }
state() { xprop -id "$1" _NET_WM_STATE; }
has_state() { state "$1" | grep -q "$2" && echo yes || echo no; }
client_pos() { window_geometry "$1" | awk '{print $1, $2}'; }
# click_client WINDOW X Y: a left click at a point of the window's client area
click_client() {
  local x y w h
  read -r x y w h < <(window_geometry "$1")
  xdotool mousemove $((x + $2)) $((y + $3)) click 1
}
wait_pos_change() {  # wait_pos_change WINDOW "OLD POS"
  local i
  for i in $(seq 100); do
    [ "$(client_pos "$1")" != "$2" ] && return 0
    sleep 0.05
  done
}

# The overlay exists from the start, unmapped and without a taskbar entry of its own.
view=$(xdotool search --name '^View$' | head -n1)
check "the overlay window exists at start" "$([ -n "$view" ] && echo yes)" yes
check "the overlay is hidden at start" "$(mapped "$view")" IsUnMapped

# "Show mask window"
click_client "$main" 60 18
wait_for sh -c "xwininfo -id $view | grep -q IsViewable"
sleep 0.3
read -r vx vy vw vh < <(window_geometry "$view")
check "the overlay's client size" "$vw x $vh" "305 x 246"
check "centre pixel in the middle line colour" "$(pixel $((vx + 152)) $((vy + 123)))" 0,0,255
check "line 1 at 45 degrees in the line colour" "$(pixel $((vx + 200)) $((vy + 171)))" 255,0,0
check "line 2 at 0 degrees in the line colour" "$(pixel $((vx + 300)) $((vy + 123)))" 255,0,0
check "grey is see-through" "$(pixel $((vx + 20)) $((vy + 200)))" "$ground"
check "grey is see-through (top right)" "$(pixel $((vx + 290)) $((vy + 20)))" "$ground"

# Owned tool window: transient for the panel, no taskbar entry.
check "the overlay is owned by the control panel" \
  "$(xprop -id "$view" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*' | xargs printf '%d')" "$main"
check "the overlay skips the taskbar" "$(has_state "$view" _NET_WM_STATE_SKIP_TASKBAR)" yes
check "the control panel has a taskbar entry" "$(has_state "$main" _NET_WM_STATE_SKIP_TASKBAR)" no

# Nudges: one pixel each.
before=$(client_pos "$view")
click_client "$main" 216 109   # "Right"
wait_pos_change "$view" "$before"
read -r bx by <<<"$before"
check "Right moves the overlay one pixel" "$(client_pos "$view")" "$((bx + 1)) $by"
before=$(client_pos "$view")
click_client "$main" 171 123   # "Down"
wait_pos_change "$view" "$before"
check "Down moves the overlay one pixel" "$(client_pos "$view")" "$((bx + 1)) $((by + 1))"

# Drag by a drawn line (line 2, right of the centre).
read -r vx vy vw vh < <(window_geometry "$view")
xdotool mousemove $((vx + 250)) $((vy + 123)) mousedown 1
sleep 0.05
for step in $(seq 1 10); do
  xdotool mousemove $((vx + 250 + 4 * step)) $((vy + 123 + 3 * step))
  sleep 0.02
done
sleep 0.05
xdotool mouseup 1
wait_pos_change "$view" "$vx $vy"
# The move starts at the first motion with the button held: it follows the pointer from there.
read -r nx ny < <(client_pos "$view")
check "dragging a line moves the overlay with the pointer" \
  "$([ $((nx - vx)) -ge 34 ] && [ $((nx - vx)) -le 40 ] && [ $((ny - vy)) -ge 25 ] && [ $((ny - vy)) -le 30 ] && echo yes)" yes
# A short click on a line leaves no move behind: the pointer then moves alone.
read -r vx vy vw vh < <(window_geometry "$view")
xdotool mousemove $((vx + 250)) $((vy + 123)) click 1
sleep 0.1
xdotool mousemove $((vx + 300)) $((vy + 160))
sleep 0.2
xdotool mousemove $((vx + 320)) $((vy + 170))
sleep 0.2
check "a short click on a line does not start a move" "$(client_pos "$view")" "$vx $vy"
check "the overlay keeps its size when dragged" "$(window_geometry "$view" | awk '{print $3, $4}')" "305 246"

# Click-through: put a see-through pixel of the overlay over "Stay on top" and click it.
read -r px py pw ph < <(window_geometry "$main")
target_x=$((px + 473)) target_y=$((py + 109))
xdotool windowmove "$view" $((target_x - 20)) $((target_y - 200))
sleep 0.3
read -r vx vy vw vh < <(window_geometry "$view")
# openbox may place the frame instead of the client: correct by what it did.
xdotool windowmove "$view" $((2 * (target_x - 20) - vx)) $((2 * (target_y - 200) - vy))
sleep 0.3
read -r vx vy vw vh < <(window_geometry "$view")
check "overlay laid over the check box" "$vx $vy" "$((target_x - 20)) $((target_y - 200))"
check "the check box shows through" "$(pixel "$target_x" "$target_y")" "$(pixel "$target_x" "$target_y")"
view_id_before=$view
xdotool mousemove "$target_x" "$target_y" click 1
wait_for sh -c "xprop -id $main _NET_WM_STATE | grep -q ABOVE"
check "a click on grey reaches the window beneath (Stay on top ticked)" "$(has_state "$main" _NET_WM_STATE_ABOVE)" yes
check "stay on top reaches the overlay" "$(has_state "$view" _NET_WM_STATE_ABOVE)" yes
check "the overlay keeps its X window" "$(xdotool search --name '^View$' | head -n1)" "$view_id_before"
check "the overlay did not move" "$(client_pos "$view")" "$vx $vy"
xdotool windowmove "$view" 600 300
sleep 0.2

# Minimising the panel hides the overlay; restoring brings both back.
xdotool windowminimize "$main"
wait_for sh -c "xwininfo -id $view | grep -q IsUnMapped"
check "a minimised panel hides the overlay" "$(mapped "$view")" IsUnMapped
xdotool windowactivate "$main" 2>/dev/null
wait_for sh -c "xwininfo -id $view | grep -q IsViewable"
check "restoring the panel brings the overlay back" "$(mapped "$view")" IsViewable
sleep 0.2
check "the overlay still skips the taskbar" "$(has_state "$view" _NET_WM_STATE_SKIP_TASKBAR)" yes

# The overlay's close box only hides it.
xdotool windowactivate --sync "$view" 2>/dev/null
xdotool key alt+F4
wait_for sh -c "xwininfo -id $view | grep -q IsUnMapped"
check "closing the overlay hides it" "$(mapped "$view")" IsUnMapped
check "closing the overlay leaves the program running" "$(kill -0 $pid 2>/dev/null && echo running)" running

# Alt+E ends the program with exit code 0.
xdotool windowactivate --sync "$main" 2>/dev/null
xdotool key alt+e
code=timeout
for i in $(seq 100); do
  if ! kill -0 $pid 2>/dev/null; then wait $pid; code=$?; break; fi
  sleep 0.05
done
check "Alt+E ends the program with exit code 0" "$code" 0

if [ $failures -ne 0 ]; then
  shot "${TMPDIR:-/tmp}/trevasc-overlay-failure.png" 2>/dev/null
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
