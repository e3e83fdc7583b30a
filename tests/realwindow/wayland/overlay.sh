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
shot() { if [ $composed = yes ]; then send shot "$1"; else import -window root "$1"; fi; }

# A solid window beneath everything, so that see-through pixels show its colour.
ground_window ${width}x$height
start_trevasc "$program" 15

mapped() { xwininfo -id "$1" | awk '/Map State/{print $3}'; }
state() { xprop -id "$1" _NET_WM_STATE; }
has_state() { state "$1" | grep -q "$2" && echo yes || echo no; }
# Whether a window is on the screen (a hidden window may stay mapped, marked hidden).
shown() {
  if [ "$(mapped "$1")" = IsViewable ] && [ "$(has_state "$1" _NET_WM_STATE_HIDDEN)" = no ]; then echo shown; else echo hidden; fi
}
wait_shown() { local i; for i in $(seq 100); do [ "$(shown "$1")" = "$2" ] && return; sleep 0.05; done; }
# above A B: whether window A lies above window B in the window manager's stacking order.
above() {
  xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | xargs printf '%d\n' |
    awk -v a="$1" -v b="$2" '$1 == a {ai = NR} $1 == b {bi = NR} END {print (ai > bi ? "yes" : "no")}'
}
active() { [ "$(xprop -root _NET_ACTIVE_WINDOW | grep -o '0x[0-9a-f]*' | xargs printf '%d')" = "$1" ] && echo yes || echo no; }
wait_active() { local i; for i in $(seq 100); do [ "$(active "$1")" = yes ] && break; sleep 0.05; done; sleep 0.3; }
work_area() {
  xprop -root _NET_WORKAREA | grep -q ' = ' || { echo 0 0 $width $height; return; }
  xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | awk '{print $1, $2, $3, $4}'
}
read -r wax way waw wah < <(work_area)

# Both windows are centred in the work area (below GNOME's top bar), by their outer size.
read -r mx my mw mh < <(window_geometry "$main")
read -r fl fr ft fb < <(xprop -id "$main" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
check "the control panel is centred on its first showing" "$((mx - fl)) $((my - ft))" \
  "$((wax + (waw - mw - fl - fr) / 2)) $((way + (wah - mh - ft - fb) / 2))"
view=$(xdotool search --name '^View$' | head -n1)
check "the overlay is hidden at start" "$(mapped "$view")" IsUnMapped

# The panel to the top left, so that only the ground lies beneath the overlay's place.
xdotool windowmove "$main" 0 0
sleep 0.5
click_client "$main" 60 18   # "Show mask window"
wait_shown "$view" shown
sleep 0.5
read -r vx vy vw vh < <(window_geometry "$view")
caption=$((vh - 8 - 246))
check "the overlay is shown" "$(shown "$view")" shown
check "the overlay is centred on its first showing" "$vx $vy" \
  "$((wax + (waw - vw) / 2)) $((way + (wah - vh) / 2))"
face=240,240,240
cx=$((vx + 4)) cy=$((vy + 4 + caption))   # the image's top left on the screen
if [ $composed = yes ]; then
  screen
  check "composed: centre pixel in the middle line colour" "$(pixel $((cx + 152)) $((cy + 123)))" 0,0,255
  check "composed: line 2 in the line colour" "$(pixel $((cx + 300)) $((cy + 123)))" 255,0,0
  check "composed: grey shows what lies beneath" "$(pixel $((cx + 20)) $((cy + 200)))" "$ground"
  check "composed: grey shows what lies beneath (top right)" "$(pixel $((cx + 290)) $((cy + 20)))" "$ground"
  check "composed: the border is drawn" "$(pixel $((vx + 2)) $((vy + vh / 2)))" "$face"
  check "composed: nothing is shaded beside the overlay" "$(pixel $((vx + vw + 6)) $((vy + vh / 2)))" "$ground"
fi

# Nudges: one pixel each, on X's side and in the composed picture.
[ $composed = yes ] && { screen; edge=$(pixel "$vx" $((vy + vh / 2))); }
before=$(client_pos "$view")
click_client "$main" 216 109   # "Right"
wait_pos_change "$view" "$before"
check "Right moves the overlay one pixel" "$(client_pos "$view")" "$((vx + 1)) $vy"
if [ $composed = yes ]; then
  sleep 0.2; screen
  check "composed: Right moves the picture one pixel" \
    "$(pixel "$vx" $((vy + vh / 2))) $(pixel $((vx + 1)) $((vy + vh / 2)))" "$ground $edge"
fi
before=$(client_pos "$view")
click_client "$main" 171 123   # "Down"
wait_pos_change "$view" "$before"
check "Down moves the overlay one pixel" "$(client_pos "$view")" "$((vx + 1)) $((vy + 1))"

check_drags "$view" "$caption"
check "the overlay is still shown after the drags" "$(shown "$view")" shown

# Click-through: lay a grey pixel of the overlay (the image's (24, 24)) over "Stay on top".
read -r px py pw ph < <(window_geometry "$main")
target_x=$((px + 473)) target_y=$((py + 109))
xdotool windowmove "$view" $((target_x - 28)) $((target_y - 28 - caption))
sleep 0.5
read -r vx vy vw vh < <(window_geometry "$view")
[ "$vx $vy" = "$((target_x - 28)) $((target_y - 28 - caption))" ] ||
  { echo "FAIL: the compositor did not lay the overlay over the check box"; exit 1; }
click_at "$target_x" "$target_y"
wait_for sh -c "xprop -id $main _NET_WM_STATE | grep -q ABOVE"
check "a real click on grey reaches the window beneath (Stay on top ticked)" "$(has_state "$main" _NET_WM_STATE_ABOVE)" yes
check "stay on top reaches the overlay" "$(has_state "$view" _NET_WM_STATE_ABOVE)" yes

# Another program (the capture program), partly under the overlay and activated by a real click
# on its own part: the overlay stays shown, and above it while "Stay on top" is ticked.
other=200,60,160
# (A window that ignores clicks: one with buttons or menus would answer them with new windows.)
xmessage -title other -geometry 500x400 -buttons '' -xrm '*background: #c83ca0' -xrm '*foreground: #c83ca0' \
  -xrm '*borderWidth: 0' ' ' >/dev/null 2>&1 &
x_pids+=($!)
wait_for xdotool search --onlyvisible --name '^other$'
other_id=$(xdotool search --onlyvisible --name '^other$' | head -n1)
sleep 0.3
xdotool windowmove "$other_id" $((vx + 200)) $((vy + 100))
for i in $(seq 100); do [ "$(client_pos "$other_id")" = "$((vx + 200)) $((vy + 100))" ] && break; sleep 0.05; done
sleep 0.3
overlap_x=$((vx + vw - 2)) overlap_y=$((vy + 150))   # the overlay's right border, over the other window
click_client "$other_id" 300 300
wait_active "$other_id"
check "a real click activates the other program" "$(active "$other_id")" yes
check "the overlay is still shown while another program is active" "$(shown "$view")" shown
check "the overlay stays above the other program (Stay on top ticked)" "$(above "$view" "$other_id")" yes
if [ $composed = yes ]; then
  screen
  check "composed: the overlay is seen above the other program" "$(pixel $overlap_x $overlap_y)" "$face"
fi

# Unticked through the grey again; then a real click on the other program covers the overlay.
click_at "$target_x" "$target_y"
wait_for sh -c "! xprop -id $main _NET_WM_STATE | grep -q ABOVE"
check "Stay on top unticked through the grey" "$(has_state "$main" _NET_WM_STATE_ABOVE)" no
check "the overlay leaves the topmost band" "$(has_state "$view" _NET_WM_STATE_ABOVE)" no
click_client "$other_id" 300 300
wait_active "$other_id"
check "the other program is active again" "$(active "$other_id")" yes
check "the overlay is still shown (unticked, another program active)" "$(shown "$view")" shown
check "the other program now lies above the overlay" "$(above "$other_id" "$view")" yes
if [ $composed = yes ]; then
  screen
  check "composed: the other program is seen above the overlay" "$(pixel $overlap_x $overlap_y)" "$other"
fi

# "Show mask window" brings the overlay back from every state the compositor can leave it in.
read -r vx vy vw vh < <(window_geometry "$view")
side=$((caption - 4))
click_at $((vx + vw - 6 - side + side / 2)) $((vy + 6 + side / 2))   # the close box
wait_for sh -c "xwininfo -id $view | grep -q IsUnMapped"
check "the close box hides the overlay" "$(mapped "$view")" IsUnMapped
check "the close box leaves the program running" "$(kill -0 $pid 2>/dev/null && echo running)" running
click_client "$main" 60 18
wait_shown "$view" shown
check "Show mask window brings back the closed overlay" "$(shown "$view")" shown
check "at its last place" "$(client_pos "$view")" "$vx $vy"
# Neither compositor minimises the overlay alone: minimised with the panel, it comes back with it
# (as a click on the panel's taskbar entry does).
xdotool windowminimize "$main"
wait_shown "$view" hidden
check "a minimised panel hides the overlay" "$(shown "$view")" hidden
xdotool windowactivate "$main"
wait_shown "$view" shown
check "restoring the panel brings the overlay back" "$(shown "$view")" shown
if [ $composed = yes ]; then
  sleep 0.3; screen
  check "composed: the overlay is seen again" "$(pixel $((vx + 2)) $((vy + vh / 2)))" "$face"
fi

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed under $session on Wayland"
  exit 1
fi
echo "all checks passed under $session on Wayland"
