#!/usr/bin/env bash
# The Linux program when the screens change under it (Xvnc, whose size xrandr changes while it
# runs, and a window manager): the control panel and the overlay near the far corner come back
# with their caption bars within reach when the screen shrinks and when a second monitor goes;
# a hidden overlay is brought back as it is shown again; a window whose caption bar is within
# reach stays where it was put.
# Usage: screens.sh PATH/TO/Trevasc [WINDOW-MANAGER]
set -u
program=${1:?usage: screens.sh PATH/TO/Trevasc [WINDOW-MANAGER]}
wm=${2:-openbox}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"

require_x_tools
require_tools xrandr
x_server=xvnc start_x 1600x1000 "$wm"
echo "# window manager: $wm"

start_trevasc "$program"
view=$(xdotool search --name '^View$' | head -n1)

mapped() { xwininfo -id "$1" | awk '/Map State/{print $3}'; }
# show_mask: a click on "Show mask window"; waits until the overlay is mapped.
show_mask() {
  local x y w h
  read -r x y w h < <(window_geometry "$main")
  xdotool mousemove $((x + 60)) $((y + 18)) click 1
  wait_for sh -c "xwininfo -id $view | grep -q IsViewable"
  sleep 0.5
}
# settle: the window manager and the program react to a change of the screens.
settle() { sleep 1.5; }
# The work area: "x y w h" (the whole screen where the window manager names none).
work_area() {
  xprop -root _NET_WORKAREA | grep -q ' = ' || { xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print 0, 0, w, h}'; return; }
  xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | awk '{print $1, $2, $3, $4}'
}
# caption_bar ID: "x y w h" of the strip that a window is dragged by: the window manager's frame
# above the control panel, the overlay's own border and caption (its image area is 305 x 246
# under a 4 pixel border).
caption_bar() {
  local x y w h fl fr ft fb
  read -r x y w h < <(window_geometry "$1")
  if [ "$1" = "$main" ]; then
    read -r fl fr ft fb < <(xprop -id "$main" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    echo $((x - fl)) $((y - ft)) $((w + fl + fr)) "$ft"
  else
    echo "$x" "$y" "$w" $((h - 246 - 4))
  fi
}
# reachable ID MONITOR_RIGHT: whether a person can drag the window by its caption bar: the bar's
# full height lies in the work area, and so does the whole bar or a piece of it three bar heights
# wide, left of MONITOR_RIGHT (the right edge of the monitor it must be on).
reachable() {
  local x y w h ax ay aw ah left right grip
  read -r x y w h < <(caption_bar "$1")
  read -r ax ay aw ah < <(work_area)
  left=$((x > ax ? x : ax))
  right=$((ax + aw < $2 ? ax + aw : $2))
  right=$((x + w < right ? x + w : right))
  grip=$((3 * h < w ? 3 * h : w))
  if [ "$y" -ge "$ay" ] && [ $((y + h)) -le $((ay + ah)) ] && [ $((right - left)) -ge "$grip" ]; then
    echo yes
  else
    echo "no: caption bar $x,$y ${w}x$h, work area $ax,$ay ${aw}x$ah"
  fi
}
# far_corner: both windows near the bottom right corner of a 1600 x 1000 screen.
far_corner() {
  xdotool windowmove "$main" 880 820
  xdotool windowmove "$view" 1250 700
  sleep 0.5
}

show_mask
far_corner
check "the control panel is near the far corner" "$(reachable "$main" 1600)" yes
xrandr -s 800x600
settle
check "screen shrunk: the control panel's caption bar is within reach" "$(reachable "$main" 800)" yes
check "screen shrunk: the overlay's caption bar is within reach" "$(reachable "$view" 800)" yes

# Hidden far out, then shown on the smaller screen.
xrandr -s 1600x1000
settle
far_corner
wmctrl -i -c "$view"
wait_for sh -c "xwininfo -id $view | grep -q IsUnMapped"
xrandr -s 800x600
settle
check "the overlay stays hidden while the screen shrinks" "$(mapped "$view")" IsUnMapped
# Only the panel's caption bar is on the screen: the person drags it up to reach its buttons.
xdotool windowmove "$main" 0 0
sleep 0.5
show_mask
check "shown again on the shrunk screen: the overlay's caption bar is within reach" "$(reachable "$view" 800)" yes

# Within reach, the body partly below the screen: shown again at the same place.
xdotool windowmove "$view" 300 450
sleep 0.5
before=$(window_geometry "$view")
wmctrl -i -c "$view"
wait_for sh -c "xwininfo -id $view | grep -q IsUnMapped"
show_mask
check "shown again with the caption bar within reach: the overlay stays where it was" "$(window_geometry "$view")" "$before"
# Within reach, a third of the caption bar past the right edge: shown again at the same place.
xdotool windowmove "$view" 590 200
sleep 0.5
before=$(window_geometry "$view")
wmctrl -i -c "$view"
wait_for sh -c "xwininfo -id $view | grep -q IsUnMapped"
show_mask
check "shown again partly past the right edge: the overlay stays where it was" "$(window_geometry "$view")" "$before"

# Two monitors side by side; the right one goes.
xrandr -s 1600x1000
settle
xrandr --setmonitor left 800/0x1000/0+0+0 "$(xrandr | awk '/ connected/{print $1; exit}')" >/dev/null
xrandr --setmonitor right 800/0x1000/0+800+0 none >/dev/null
settle
# Across both monitors, the caption bar on the screen: it stays.
xdotool windowmove "$view" 650 300
sleep 0.5
before=$(window_geometry "$view")
xrandr --setmonitor third 400/0x300/0+0+0 none >/dev/null
settle
check "a monitor added: the overlay across the two others stays" "$(window_geometry "$view")" "$before"
far_corner
xrandr --delmonitor third >/dev/null
xrandr --delmonitor right >/dev/null
settle
check "the right monitor gone: the control panel's caption bar is on the left one" "$(reachable "$main" 800)" yes
check "the right monitor gone: the overlay's caption bar is on the left one" "$(reachable "$view" 800)" yes

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
