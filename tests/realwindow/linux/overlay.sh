#!/usr/bin/env bash
# The Linux program on a real X server under a real window manager (Xvfb + openbox, xfwm4, KWin
# with and without compositing, mutter or marco), driven with xdotool and checked with
# screenshots, xprop and the pointer's shape.
# Usage: overlay.sh PATH/TO/Trevasc [WINDOW-MANAGER] [PATH/TO/pointer_shape]
set -u
program=${1:?usage: overlay.sh PATH/TO/Trevasc [WINDOW-MANAGER] [PATH/TO/pointer_shape]}
wm=${2:-openbox}
pointer_shape=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"

require_x_tools
start_x 1280x800 "$wm"
echo "# window manager: $wm"

ground_window 1200x700
start_trevasc "$program"

mapped() { xwininfo -id "$1" | awk '/Map State/{print $3}'; }
# WMQUIRK(mutter): it keeps a hidden window mapped and only marks it hidden, so whether a window
# is on the screen takes both.
shown() {
  if [ "$(mapped "$1")" = IsViewable ] && ! state "$1" | grep -q _NET_WM_STATE_HIDDEN; then echo shown; else echo hidden; fi
}
state() { xprop -id "$1" _NET_WM_STATE; }
has_state() { state "$1" | grep -q "$2" && echo yes || echo no; }
views() { xdotool search --name '^View$' | sort | tr '\n' ' '; }
shape_now() { [ -n "$pointer_shape" ] && "$pointer_shape"; }
# The work area of the screen: "x y w h" (the whole screen where the window manager names none).
work_area() {
  xprop -root _NET_WORKAREA | grep -q ' = ' || { xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print 0, 0, w, h}'; return; }
  xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | awk '{print $1, $2, $3, $4}'
}
read -r wax way waw wah < <(work_area)

# The control panel is centred by its outer size, frame included.
read -r mx my mw mh < <(window_geometry "$main")
read -r fl fr ft fb < <(xprop -id "$main" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
check "the control panel is centred on its first showing" "$((mx - fl)) $((my - ft))" \
  "$((wax + (waw - mw - fl - fr) / 2)) $((way + (wah - mh - ft - fb) / 2))"

# The overlay exists from the start, unmapped, as one X window that it keeps to the end.
view=$(xdotool search --name '^View$' | head -n1)
check "the overlay window exists at start" "$([ -n "$view" ] && echo yes)" yes
check "the overlay is hidden at start" "$(mapped "$view")" IsUnMapped
first_views=$(views)

# Below the overlay's place only the ground window, so that see-through pixels show its colour.
xdotool windowmove "$main" 0 0
sleep 0.3

# "Show mask window"
click_client "$main" 60 18
wait_for sh -c "xwininfo -id $view | grep -q IsViewable"
sleep 0.5
read -r vx vy vw vh < <(window_geometry "$view")
check "the overlay's outer width is the image's and two borders" "$vw" 313
caption=$((vh - 8 - 246))   # the caption bar's height: the rest of the outer height
check "the caption bar is as low as a tool window's" "$([ $caption -ge 16 ] && [ $caption -le 26 ] && echo yes)" yes
check "the overlay is centred on its first showing" "$vx $vy" \
  "$((wax + (waw - vw) / 2)) $((way + (wah - vh) / 2))"
cx=$((vx + 4)) cy=$((vy + 4 + caption))   # the image's top left on the screen
check "centre pixel in the middle line colour" "$(pixel $((cx + 152)) $((cy + 123)))" 0,0,255
check "line 1 at 45 degrees in the line colour" "$(pixel $((cx + 200)) $((cy + 171)))" 255,0,0
check "line 2 at 0 degrees in the line colour" "$(pixel $((cx + 300)) $((cy + 123)))" 255,0,0
check "grey shows what lies beneath" "$(pixel $((cx + 20)) $((cy + 200)))" "$ground"
check "grey shows what lies beneath (top right)" "$(pixel $((cx + 290)) $((cy + 20)))" "$ground"
check "nothing is dimmed beside the overlay (right)" "$(pixel $((vx + vw + 6)) $((vy + vh / 2)))" "$ground"
check "nothing is dimmed beside the overlay (below)" "$(pixel $((vx + vw / 2)) $((vy + vh + 6)))" "$ground"
face=240,240,240
check "left border shown" "$(pixel $((vx + 2)) $((vy + vh / 2)))" "$face"
check "right border shown" "$(pixel $((vx + vw - 3)) $((vy + vh / 2)))" "$face"
check "top border shown" "$(pixel $((vx + vw / 2)) $((vy + 2)))" "$face"
check "bottom border shown" "$(pixel $((vx + vw / 2)) $((vy + vh - 3)))" "$face"
title=$(pixel $((vx + vw / 2)) $((vy + 4 + caption / 2)))
check "caption bar shown" "$([ "$title" != "$ground" ] && [ "$title" != "$face" ] && echo yes)" yes
side=$((caption - 4))
box_x=$((vx + vw - 6 - side + side / 2)) box_y=$((vy + 6 + side / 2))   # the close box's middle
check "the caption bar has a close box" "$([ "$(pixel $box_x $box_y)" != "$title" ] && echo yes)" yes
check "the caption bar has no other button" "$(pixel $((box_x - side - 2)) $box_y)" "$title"

# Owned tool window: transient for the panel, no taskbar entry, above the panel.
check "the overlay is owned by the control panel" \
  "$(xprop -id "$view" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*' | xargs printf '%d')" "$main"
check "the overlay skips the taskbar" "$(has_state "$view" _NET_WM_STATE_SKIP_TASKBAR)" yes
check "the control panel has a taskbar entry" "$(has_state "$main" _NET_WM_STATE_SKIP_TASKBAR)" no
# KWin keeps only the states it knows: there the overlay is out of the task switcher too.
case "$wm" in kwin*) check "the overlay skips KWin's task switcher" "$(has_state "$view" _KDE_NET_WM_STATE_SKIP_SWITCHER)" yes ;; esac
above_panel() {
  xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | xargs printf '%d\n' |
    awk -v m="$main" -v v="$view" '$1 == m {mi = NR} $1 == v {vi = NR} END {print (vi > mi ? "yes" : "no")}'
}
check "the overlay lies above the control panel" "$(above_panel)" yes
motif=($(xprop -id "$view" _MOTIF_WM_HINTS | sed 's/.*= //; s/,//g'))
check "the overlay's Motif hints name its functions, maximise not among them" \
  "$(( ${motif[0]:-0} & 1 )) $(( ${motif[1]:-0} & 16 ))" "1 0"
# Some window managers offer maximise and full screen whatever the hints say: the overlay keeps
# its place and size.
for request in maximized_vert,maximized_horz fullscreen; do
  wmctrl -i -r "$view" -b add,$request
  sleep 1
  check "asked for $request, the overlay keeps its place and size" "$(window_geometry "$view")" "$vx $vy $vw $vh"
done

# Another program (the capture program whose picture the overlay lies on) opens beside the
# overlay, and a click into it, beside the overlay and then over it, is the first switch to it:
# the overlay stays on the screen with its lines, and the other program keeps the focus.
other_colour=200,50,50
xmessage -title other -buttons '' -bg '#c83232' -geometry 330x420+850+150 'another program' >/dev/null 2>&1 &
other_pid=$!
x_pids+=($other_pid)
wait_for xdotool search --onlyvisible --name '^other$'
other=$(xdotool search --onlyvisible --name '^other$' | head -n1)
sleep 0.5
active_name() { xdotool getactivewindow getwindowname 2>/dev/null; }
click_other() {
  local ox oy ow oh
  read -r ox oy ow oh < <(window_geometry "$other")
  xdotool mousemove $((ox + ow - 30)) $((oy + oh - 30)) click 1
  wait_for sh -c "xdotool getactivewindow getwindowname | grep -qx other"
  sleep 0.7
}
stay_on_top() {   # the check box of the control panel, clicked
  click_client "$main" 473 109
  sleep 0.5
}
line_shown() { [ "$(pixel $((cx + 152)) $((cy + 123)))" = 0,0,255 ] && echo yes || echo no; }
for ticked in no yes; do
  [ $ticked = yes ] && stay_on_top
  click_other
  check "the other program is active (Stay on top ticked: $ticked)" "$(active_name)" other
  check "the overlay stays shown beside the active program (ticked: $ticked)" "$(shown "$view")" shown
  check "its lines stay on the screen (ticked: $ticked)" "$(line_shown)" yes
  check "the overlay stays above its panel (ticked: $ticked)" "$(above_panel)" yes
done
xdotool windowmove "$other" $((vx + 60)) $((vy + 40))
sleep 0.5
click_other
check "the overlay stays shown over the active program" "$(shown "$view")" shown
check "its lines stay above the other program" "$(line_shown)" yes
check "grey shows the other program beneath" "$(pixel $((cx + 290)) $((cy + 100)))" "$other_colour"
stay_on_top
click_other
check "unticked, the overlay stays shown beneath the active program" "$(shown "$view")" shown
check "unticked, the other program covers the lines" "$(pixel $((cx + 152)) $((cy + 123)))" "$other_colour"
check "unticked, the overlay stays above its panel" "$(above_panel)" yes
kill "$other_pid" 2>/dev/null
wait_for sh -c "! xwininfo -id $other >/dev/null 2>&1"
sleep 0.3

# The hand pointer over a line, the arrow over the caption.
if [ -n "$pointer_shape" ]; then
  xdotool mousemove $((cx + 250)) $((cy + 123)); sleep 0.2
  hand=$(shape_now)
  xdotool mousemove $((vx + 40)) $((vy + 4 + caption / 2)); sleep 0.2
  arrow=$(shape_now)
  check "the pointer over a line differs from the one over the caption" "$([ "$hand" != "$arrow" ] && echo yes)" yes
fi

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

check_drags "$view" "$caption"
# A short click on a line or the caption leaves no move behind: the pointer then moves alone.
read -r vx vy vw vh < <(window_geometry "$view")
for at in "$((vx + 4 + 250)) $((vy + 4 + caption + 123))" "$((vx + 40)) $((vy + 4 + caption / 2))"; do
  xdotool mousemove $at click 1
  sleep 0.1
  xdotool mousemove_relative 50 37
  sleep 0.2
  xdotool mousemove_relative 20 10
  sleep 0.2
done
check "a short click on a line or the caption does not start a move" "$(client_pos "$view")" "$vx $vy"
check "the overlay keeps its size when dragged" "$(window_geometry "$view" | awk '{print $3, $4}')" "313 $vh"

# Sizing by the right edge and by the bottom right corner re-centres the scene.
drag $((vx + vw - 2)) $((vy + vh / 2)) 40 0
read -r vx vy vw vh < <(window_geometry "$view")
check "the right edge sizes the overlay" "$vw $vh" "353 $((caption + 254))"
check "the scene is re-centred after sizing by an edge" "$(pixel $((vx + 4 + 172)) $((vy + 4 + caption + 123)))" 0,0,255
drag $((vx + vw - 2)) $((vy + vh - 2)) 20 30
read -r vx vy vw vh < <(window_geometry "$view")
check "the corner sizes the overlay both ways" "$vw $vh" "373 $((caption + 284))"
check "the scene is re-centred after sizing by a corner" "$(pixel $((vx + 4 + 182)) $((vy + 4 + caption + 138)))" 0,0,255
check_smallest_size "$view" "$main" "$caption"
# The image is now 365 x 276 with its centre at (182, 138); its pixel (20, 20) is grey.

# Click-through: lay that grey pixel over "Stay on top" and click it.
read -r px py pw ph < <(window_geometry "$main")
target_x=$((px + 473)) target_y=$((py + 109))
xdotool windowmove "$view" 900 50
sleep 0.3
box_look=$(pixel "$target_x" "$target_y")
xdotool windowmove "$view" $((target_x - 24)) $((target_y - 24 - caption))
sleep 0.3
check "overlay laid over the check box" "$(client_pos "$view")" "$((target_x - 24)) $((target_y - 24 - caption))"
check "the check box shows through" "$(pixel "$target_x" "$target_y")" "$box_look"
read -r vx vy vw vh < <(window_geometry "$view")
xdotool mousemove "$target_x" "$target_y" click 1
wait_for sh -c "xprop -id $main _NET_WM_STATE | grep -q ABOVE"
check "a click on grey reaches the window beneath (Stay on top ticked)" "$(has_state "$main" _NET_WM_STATE_ABOVE)" yes
check "stay on top reaches the overlay" "$(has_state "$view" _NET_WM_STATE_ABOVE)" yes
check "the overlay did not move" "$(client_pos "$view")" "$vx $vy"
check "the overlay keeps its X window" "$(views)" "$first_views"
if [ -n "$pointer_shape" ]; then
  # Line 1 passes the image's pixel (64, 20), near the check box.
  xdotool mousemove $((vx + 4 + 64)) $((vy + 4 + caption + 20)); sleep 0.2
  check "the hand pointer over a line stays" "$(shape_now)" "$hand"
fi
xdotool mousemove "$target_x" "$target_y" click 1
wait_for sh -c "! xprop -id $main _NET_WM_STATE | grep -q ABOVE"
check "Stay on top unticked through the grey" "$(has_state "$main" _NET_WM_STATE_ABOVE)" no
check "the overlay leaves the topmost band" "$(has_state "$view" _NET_WM_STATE_ABOVE)" no
check "the overlay still keeps its X window" "$(views)" "$first_views"
xdotool windowmove "$view" 600 200
sleep 0.3

# Minimising the panel hides the overlay; restoring brings both back.
xdotool windowminimize "$main"
for i in $(seq 100); do [ "$(shown "$view")" = hidden ] && break; sleep 0.05; done
sleep 0.3
check "a minimised panel hides the overlay" "$(shown "$view")" hidden
check "the hidden overlay is gone from the screen" "$(pixel 602 300)" "$ground"
xdotool windowactivate "$main" 2>/dev/null
for i in $(seq 100); do [ "$(shown "$view")" = shown ] && break; sleep 0.05; done
sleep 0.3
check "restoring the panel brings the overlay back" "$(shown "$view")" shown
check "the overlay is on the screen again" "$(pixel 602 300)" "$face"
check "the overlay still skips the taskbar" "$(has_state "$view" _NET_WM_STATE_SKIP_TASKBAR)" yes
check "the overlay is back at its place" "$(client_pos "$view")" "600 200"

# The close box only hides the overlay; "Show mask window" brings it back at the same place.
read -r vx vy vw vh < <(window_geometry "$view")
xdotool mousemove $((vx + vw - 6 - side + side / 2)) $((vy + 6 + side / 2)) click 1
wait_for sh -c "xwininfo -id $view | grep -q IsUnMapped"
check "the close box hides the overlay" "$(mapped "$view")" IsUnMapped
check "the close box leaves the program running" "$(kill -0 $pid 2>/dev/null && echo running)" running
# A hidden overlay moves too, and shows at the new place.
click_client "$main" 216 109   # "Right"
sleep 0.3
click_client "$main" 60 18
wait_for sh -c "xwininfo -id $view | grep -q IsViewable"
sleep 0.3
check "shown again at its last place, nudged while hidden" "$(client_pos "$view")" "$((vx + 1)) $vy"

# Where the window manager lets the overlay alone be minimised, "Show mask window" brings it back.
xdotool windowminimize "$view"
for i in $(seq 40); do [ "$(shown "$view")" = hidden ] && break; sleep 0.05; done
sleep 0.3
if [ "$(shown "$view")" = hidden ] && [ "$(shown "$main")" = shown ]; then
  click_client "$main" 60 18
  for i in $(seq 100); do [ "$(shown "$view")" = shown ] && break; sleep 0.05; done
  check "Show mask window brings back the overlay minimised alone" "$(shown "$view")" shown
else
  echo "#    $wm does not minimise the overlay alone"
  xdotool windowactivate "$main" 2>/dev/null
  for i in $(seq 100); do [ "$(shown "$view")" = shown ] && break; sleep 0.05; done
fi

# Alt+F4 on the overlay only hides it too (a click on its caption gives it the focus first).
read -r vx vy vw vh < <(window_geometry "$view")
xdotool mousemove $((vx + 40)) $((vy + 4 + caption / 2)) click 1
wait_for sh -c "xprop -root _NET_ACTIVE_WINDOW | grep -q $(printf '0x%x' "$view")"
sleep 0.3
xdotool key alt+F4
wait_for sh -c "xwininfo -id $view | grep -q IsUnMapped"
check "Alt+F4 hides the overlay" "$(mapped "$view")" IsUnMapped
check "Alt+F4 on the overlay leaves the program running" "$(kill -0 $pid 2>/dev/null && echo running)" running
check "the overlay kept one X window throughout" "$(views)" "$first_views"

# The control panel keeps the window manager's frame; maximising uncovers "&Fermer" and
# restoring gives the layout's size back, while its border does not size it.
read -r fl fr ft fb < <(xprop -id "$main" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
check "the control panel keeps the window manager's caption" "$([ "${ft:-0}" -gt 0 ] && echo yes)" yes
# WMQUIRK(openbox): it maximises only a window that its border may size.
if [ "$wm" != openbox ]; then
  wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
  for i in $(seq 60); do [ "$(window_geometry "$main" | awk '{print $3}')" -gt 668 ] && break; sleep 0.05; done
  sleep 0.3
  read -r mx my mw mh < <(window_geometry "$main")
  check "maximising widens the control panel" "$([ "$mw" -ge 1108 ] && echo yes)" yes
  check "maximising uncovers the \"&Fermer\" button" \
    "$([ "$(import -window root -crop "75x25+$((mx + 1033))+$((my + 62))" -format %k info:)" -gt 3 ] && echo yes)" yes
  wmctrl -i -r "$main" -b remove,maximized_vert,maximized_horz
  for i in $(seq 60); do [ "$(window_geometry "$main" | awk '{print $3}')" -eq 668 ] && break; sleep 0.05; done
  check "restoring gives the control panel its size back" "$(window_geometry "$main" | awk '{print $3, $4}')" "668 144"
fi
# WMQUIRK(kwin_x11, mutter, marco): they let the border size any window that can be maximised.
if [ "$wm" = openbox ] || [ "$wm" = xfwm4 ]; then
  read -r mx my mw mh < <(window_geometry "$main")
  xdotool mousemove $((mx + mw + fr / 2)) $((my + mh / 2)) mousedown 1 mousemove $((mx + mw + 40)) $((my + mh / 2))
  sleep 0.2
  xdotool mouseup 1
  sleep 0.3
  check "the control panel's border does not size it" "$(window_geometry "$main" | awk '{print $3, $4}')" "668 144"
fi

press_alt_e "$main" $pid
check "Alt+E ends the program with exit code 0" "$exit_code" 0

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed under $wm"
  exit 1
fi
echo "all checks passed under $wm"
