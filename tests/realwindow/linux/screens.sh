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
view=$(program_window '^View$')

# show_mask: a click on "Show mask window"; waits until the overlay is mapped.
show_mask() {
  click_client "$main" 60 18
  wait_until 5 IsViewable mapped "$view"
}
# hide_mask: the window manager's close of the overlay; waits until it is unmapped.
hide_mask() {
  wmctrl -i -c "$view"
  wait_until 5 IsUnMapped mapped "$view"
}
# screen_size WxH: a new size of the screen, and the work area that the window manager then
# gives; a size that does not take is a failure of the script.
screen_size() {
  xrandr -s "$1" || { echo "FAIL: xrandr -s $1"; exit 1; }
  wait_until 10 "0 0 ${1/x/ }" root_size_and_origin || { echo "FAIL: the screen did not become $1"; exit 1; }
  wait_until 10 yes work_area_within "${1%x*}" "${1#*x}"
}
root_size_and_origin() { xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print 0, 0, w, h}'; }
work_area_within() { read -r ax ay aw ah < <(work_area); [ $((ax + aw)) -le "$1" ] && [ $((ay + ah)) -le "$2" ] && echo yes || echo no; }
# monitors: the names of the monitors that the server lists, in its order.
monitors() { xrandr --listmonitors | awk 'NR > 1 {print $2}' | tr -d '+*' | tr '\n' ' '; }
# set_monitors NAME... : waits until the server lists exactly these monitors; a failure stops the
# script (the checks after it would compare a window that nothing moved with itself).
set_monitors() { wait_until 5 "$* " monitors || { echo "FAIL: the monitors are not $*"; exit 1; }; }
# caption_bar ID: "x y w h" of the strip that a window is dragged by: the window manager's frame
# above the control panel, the overlay's own border and caption (its image area is 305 x 246
# under a 4 pixel border).
caption_bar() {
  local x y w h fl fr ft fb
  read -r x y w h < <(window_geometry "$1")
  if [ "$1" = "$main" ]; then
    read -r fl fr ft fb < <(frame_extents "$main")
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
# move_near ID X Y: moves the overlay partly off the screen, where some window managers keep it
# from going all the way; waits until it has moved.
move_near() {
  local before
  before=$(client_pos "$1")
  xdotool windowmove "$1" "$2" "$3"
  wait_until 5 yes moved_from "$1" "$before" >/dev/null || fail "the window $1 did not move towards $2 $3"
}
moved_from() { [ "$(client_pos "$1")" != "$2" ] && echo yes || echo no; }
# far_corner: both windows near the bottom right corner of a 1600 x 1000 screen.
far_corner() {
  move_window "$main" 880 820
  move_window "$view" 1250 700
}

show_mask
far_corner
check "the control panel is near the far corner" "$(reachable "$main" 1600)" yes
screen_size 800x600
# The program brings its windows back on the news of the change: wait for that, to a time limit.
check_until "screen shrunk: the control panel's caption bar is within reach" yes reachable "$main" 800
check_until "screen shrunk: the overlay's caption bar is within reach" yes reachable "$view" 800

# Hidden far out, then shown on the smaller screen.
screen_size 1600x1000
far_corner
hide_mask
screen_size 800x600
# A hidden window that the program wrongly shows again shows it late: nothing marks the moment.
sleep 0.5
check "the overlay stays hidden while the screen shrinks" "$(mapped "$view")" IsUnMapped
# Only the panel's caption bar is on the screen: the person drags it up to reach its buttons.
wait_until 5 yes reachable "$main" 800
move_window "$main" 0 0
show_mask
check_until "shown again on the shrunk screen: the overlay's caption bar is within reach" yes reachable "$view" 800

# Within reach, the body partly below the screen: shown again at the same place.
move_near "$view" 300 450
before=$(window_geometry "$view")
hide_mask
show_mask
check "shown again with the caption bar within reach: the overlay stays where it was" "$(window_geometry "$view")" "$before"
# Within reach, a third of the caption bar past the right edge: shown again at the same place.
move_near "$view" 590 200
before=$(window_geometry "$view")
hide_mask
show_mask
check "shown again partly past the right edge: the overlay stays where it was" "$(window_geometry "$view")" "$before"

# Two monitors side by side; the right one goes.
screen_size 1600x1000
output=$(xrandr | awk '/ connected/{print $1; exit}')
xrandr --setmonitor left 800/0x1000/0+0+0 "$output" >/dev/null
xrandr --setmonitor right 800/0x1000/0+800+0 none >/dev/null
set_monitors left right
# Across both monitors, the caption bar on the screen: it stays.
move_window "$view" 650 300
before=$(window_geometry "$view")
xrandr --setmonitor third 400/0x300/0+0+0 none >/dev/null
set_monitors left right third
# A window that rightly stays where it is gives nothing to wait for: the program gets a moment to
# take the news of the new monitor.
sleep 1
check "a monitor added: the overlay across the two others stays" "$(window_geometry "$view")" "$before"
far_corner
xrandr --delmonitor third >/dev/null
xrandr --delmonitor right >/dev/null
set_monitors left
check_until "the right monitor gone: the control panel's caption bar is on the left one" yes reachable "$main" 800
check_until "the right monitor gone: the overlay's caption bar is on the left one" yes reachable "$view" 800

stop_trevasc
end_report
