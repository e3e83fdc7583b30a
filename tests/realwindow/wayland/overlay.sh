#!/usr/bin/env bash
# The Linux program through Xwayland under GNOME Shell or KWin on Wayland (headless), with real
# pointer input given through the compositor, another program's window beside and over the
# overlay, and (GNOME) screenshots of the composed screen. KWin composes in software here and
# gives no screenshot: its checks read X's stacking and map state, and the clicks that reach or
# pass the overlay show the shape.
# Usage: overlay.sh PATH/TO/Trevasc gnome|kwin PATH/TO/INPUT-TOOL
set -u
program=${1:?usage: overlay.sh PATH/TO/Trevasc gnome|kwin PATH/TO/INPUT-TOOL}
session=${2:?usage: overlay.sh PATH/TO/Trevasc gnome|kwin PATH/TO/INPUT-TOOL}
input_tool=${3:?usage: overlay.sh PATH/TO/Trevasc gnome|kwin PATH/TO/INPUT-TOOL}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../linux/xsession.sh"
source "$here/session.sh"

require_x_tools
width=1280 height=1024
start_session "$session" $width $height "$input_tool"

# A solid window beneath everything, so that see-through pixels show its colour.
ground_window ${width}x$height
start_trevasc "$program" 15

read -r wax way waw wah < <(work_area)

# Both windows are centred in the work area (below GNOME's top bar), by their outer size.
check_panel_centred
view=$(program_window '^View$')
check "the overlay is hidden at start" "$(mapped "$view")" IsUnMapped

# The panel to the top left, so that only the ground lies beneath the overlay's place.
move_window "$main" 0 0
read -r mx my mw mh < <(window_geometry "$main")
drawn_at $((mx + 3)) $((my + 140)) 240,240,240   # the panel's face
click_client "$main" 60 18   # "Show mask window"
check_until "the overlay is shown" shown shown "$view"
read -r vx vy vw vh < <(window_geometry "$view")
caption=$((vh - 8 - 246))
check "the overlay is centred on its first showing" "$vx $vy" \
  "$((wax + (waw - vw) / 2)) $((way + (wah - vh) / 2))"
face=240,240,240
cx=$((vx + 4)) cy=$((vy + 4 + caption))   # the image's top left on the screen
if [ $composed = yes ]; then
  check_until "composed: centre pixel in the middle line colour" 0,0,255 composed_pixel $((cx + 152)) $((cy + 123))
  check "composed: line 2 in the line colour" "$(pixel $((cx + 300)) $((cy + 123)))" 255,0,0
  check "composed: grey shows what lies beneath" "$(pixel $((cx + 20)) $((cy + 200)))" "$ground"
  check "composed: grey shows what lies beneath (top right)" "$(pixel $((cx + 290)) $((cy + 20)))" "$ground"
  check "composed: the border is drawn" "$(pixel $((vx + 2)) $((vy + vh / 2)))" "$face"
  check "composed: nothing is shaded beside the overlay" "$(pixel $((vx + vw + 6)) $((vy + vh / 2)))" "$ground"
fi

# Nudges: one pixel each, on X's side and in the composed picture.
[ $composed = yes ] && edge=$(composed_pixel "$vx" $((vy + vh / 2)))
click_client "$main" 216 109   # "Right"
check_until "Right moves the overlay one pixel" "$((vx + 1)) $vy" client_pos "$view"
if [ $composed = yes ]; then
  moved_edge() { screen && echo "$(pixel "$vx" $((vy + vh / 2))) $(pixel $((vx + 1)) $((vy + vh / 2)))"; }
  check_until "composed: Right moves the picture one pixel" "$ground ${edge:-no pixel read}" moved_edge
fi
click_client "$main" 171 123   # "Down"
check_until "Down moves the overlay one pixel" "$((vx + 1)) $((vy + 1))" client_pos "$view"

check_drags "$view" "$caption"
check "the overlay is still shown after the drags" "$(shown "$view")" shown

# Click-through: lay a grey pixel of the overlay (the image's (24, 24)) over "Stay on top".
read -r px py pw ph < <(window_geometry "$main")
target_x=$((px + 473)) target_y=$((py + 109))
xdotool windowmove "$view" $((target_x - 28)) $((target_y - 28 - caption))
wait_until 5 "$((target_x - 28)) $((target_y - 28 - caption))" client_pos "$view" ||
  { echo "FAIL: the compositor did not lay the overlay over the check box"; exit 1; }
read -r vx vy vw vh < <(window_geometry "$view")
drawn_at $((vx + 2)) $((vy + vh / 2)) 240,240,240   # the overlay's border
click_at "$target_x" "$target_y"
check_until "a real click on grey reaches the window beneath (Stay on top ticked)" yes has_state "$main" _NET_WM_STATE_ABOVE
check_until "stay on top reaches the overlay" yes has_state "$view" _NET_WM_STATE_ABOVE

# Another program (the capture program), partly under the overlay and activated by a real click
# on its own part: the overlay stays shown, and above it while "Stay on top" is ticked.
other=200,60,160
# (A window that ignores clicks: one with buttons or menus would answer them with new windows.)
xmessage -title other -geometry 500x400 -buttons '' -xrm '*background: #c83ca0' -xrm '*foreground: #c83ca0' \
  -xrm '*borderWidth: 0' ' ' >/dev/null 2>&1 &
x_pids+=($!)
wait_until 10 yes client_shown xmessage '^other$' >/dev/null
other_id=$(client_window xmessage '^other$')
[ -n "$other_id" ] && wait_until 5 yes framed "$other_id" || { echo "FAIL: the other program's window did not appear"; exit 1; }
move_window "$other_id" $((vx + 200)) $((vy + 100))
drawn_at $((vx + 200 + 300)) $((vy + 100 + 300)) 200,60,160
overlap_x=$((vx + vw - 2)) overlap_y=$((vy + 150))   # the overlay's right border, over the other window
click_client "$other_id" 300 300
check_until "a real click activates the other program" "$other_id" active_window
# The checks after it are of what must not change: nothing marks the moment a wrong reaction to
# the switch would come, so the program gets a moment for it.
sleep 0.3
check "the overlay is still shown while another program is active" "$(shown "$view")" shown
check "the overlay stays above the other program (Stay on top ticked)" "$(above "$view" "$other_id")" yes
if [ $composed = yes ]; then
  check "composed: the overlay is seen above the other program" "$(composed_pixel $overlap_x $overlap_y)" "$face"
fi

# Unticked through the grey again; then a real click on the other program covers the overlay.
click_at "$target_x" "$target_y"
check_until "Stay on top unticked through the grey" no has_state "$main" _NET_WM_STATE_ABOVE
check_until "the overlay leaves the topmost band" no has_state "$view" _NET_WM_STATE_ABOVE
click_client "$other_id" 300 300
check_until "the other program is active again" "$other_id" active_window
check_until "the other program now lies above the overlay" yes above "$other_id" "$view"
check "the overlay is still shown (unticked, another program active)" "$(shown "$view")" shown
if [ $composed = yes ]; then
  check_until "composed: the other program is seen above the overlay" "$other" composed_pixel $overlap_x $overlap_y
fi

# "Show mask window" brings the overlay back from every state the compositor can leave it in.
read -r vx vy vw vh < <(window_geometry "$view")
side=$((caption - 4))
click_at $((vx + vw - 6 - side + side / 2)) $((vy + 6 + side / 2))   # the close box
check_until "the close box hides the overlay" IsUnMapped mapped "$view"
check "the close box leaves the program running" "$(kill -0 $pid 2>/dev/null && echo running)" running
click_client "$main" 60 18
check_until "Show mask window brings back the closed overlay" shown shown "$view"
check_until "at its last place" "$vx $vy" client_pos "$view"
# Neither compositor minimises the overlay alone: minimised with the panel, it comes back with it
# (as a click on the panel's taskbar entry does).
xdotool windowminimize "$main"
check_until "a minimised panel hides the overlay" hidden shown "$view"
xdotool windowactivate "$main"
check_until "restoring the panel brings the overlay back" shown shown "$view"
if [ $composed = yes ]; then
  check_until "composed: the overlay is seen again" "$face" composed_pixel $((vx + 2)) $((vy + vh / 2))
fi
end_report "under $session on Wayland"
