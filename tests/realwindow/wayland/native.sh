#!/usr/bin/env bash
# The Linux program through Xwayland over a native Wayland window (the capture program's stand-in:
# native_window, maximized, a moving picture, logging its presses) under GNOME Shell or KWin,
# with real pointer input through the compositor.
# Checks: a click straight on the native window reaches it; with "Stay on top" ticked the lines
# are seen above the active native window and the grey shows its moving picture (GNOME: KWin
# gives no composed picture here); a drag by a line moves the overlay while the native window is
# active, and the native window gets no press from it.
# Click-through onto the native window, with each window active in turn: checked under GNOME and
# under KWin 6, whose Xwayland makes the pointer's region from the overlay's input shape; under
# KWin 5, which gives the pointer an Xwayland window's whole rectangle, printed as measured facts. A click through the hole of a minimal X11 window (holed_window) above the native window
# is printed as a measured fact under both: it shows what the compositor does to a window that
# does nothing about it (docs/wayland.md).
# Usage: native.sh PATH/TO/Trevasc gnome|kwin PATH/TO/INPUT-TOOL PATH/TO/native_window PATH/TO/holed_window
set -u
usage="usage: native.sh PATH/TO/Trevasc gnome|kwin PATH/TO/INPUT-TOOL PATH/TO/native_window PATH/TO/holed_window"
program=${1:?$usage}
session=${2:?$usage}
input_tool=${3:?$usage}
native_tool=${4:?$usage}
holed_tool=${5:?$usage}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../linux/xsession.sh"
source "$here/session.sh"

require_x_tools
width=1280 height=1024
start_session "$session" $width $height "$input_tool"

start_native "$native_tool"

# Trevasc, started while the native window is active: the compositors then map its panel below
# the native window, so it is brought up as a taskbar would.
start_trevasc "$program" 15
xdotool windowactivate "$main"
wait_until 5 "$main" active_window
move_window "$main" 0 0
click_client "$main" 473 109   # "Stay on top"
wait_until 5 yes has_state "$main" _NET_WM_STATE_ABOVE
click_client "$main" 60 18     # "Show mask window"
view=$(program_window '^View$')
wait_until 5 shown shown "$view" || { echo "FAIL: the overlay did not show"; exit 1; }
read -r vx vy vw vh < <(window_geometry "$view")
caption=$((vh - 8 - 246))
cx=$((vx + 4)) cy=$((vy + 4 + caption))   # the image's top left on the screen
drawn_at $((cx + 152)) $((cy + 123)) 0,0,255

# A click straight on the native window, clear of Trevasc's windows, makes it active and tells
# where its pixels lie on the screen.
free_x=$((width - 100)) free_y=$((height - 100))
n=$(presses)
click_at $free_x $free_y
at=$(wait_press "$n")
check "a real click straight on the native window reaches it" "$([ "$at" != lost ] && echo reached)" reached
[ "$at" != lost ] || exit 1
read -r lx ly <<<"$at"
ox=$((free_x - lx)) oy=$((free_y - ly))
check_until "the native window is active after the click" yes holds native_active

# The lines above the active native window, and its moving picture through the grey.
stripes=("250,200,40" "40,60,200")
if [ $composed = yes ]; then
  screen
  check "composed: the focus line is seen above the active native window" "$(pixel $((cx + 152)) $((cy + 123)))" 0,0,255
  check "composed: line 2 is seen above the active native window" "$(pixel $((cx + 300)) $((cy + 123)))" 255,0,0
  # The stripes scroll past the grey point: both colours show there, one after the other.
  seen=""
  for i in $(seq 20); do
    colour=$(pixel $((cx + 20)) $((cy + 200)))
    case " $seen " in *" $colour "*) ;; *) seen="$seen $colour" ;; esac
    [ "$(tr ' ' '\n' <<<"$seen" | grep -cx -e "${stripes[0]}" -e "${stripes[1]}")" -eq 2 ] && break
    screen
  done
  check "composed: the grey shows the native window's moving picture" \
    "$(tr ' ' '\n' <<<"$seen" | grep -x -e "${stripes[0]}" -e "${stripes[1]}" | sort | tr '\n' ' ')" \
    "$(printf '%s\n' "${stripes[@]}" | sort | tr '\n' ' ')"
fi

# A drag by a line while the native window is active moves the overlay, and the native window,
# which lies beneath the whole overlay, gets no press from it.
n=$(presses)
drag $((cx + 250)) $((cy + 123)) 50 40
check_until "dragging a line while the native window is active moves the overlay" \
  "$((vx + 50)) $((vy + 40))" client_pos "$view"
check "the drag gives the native window no press" "$(presses)" "$n"
read -r vx vy vw vh < <(window_geometry "$view")
cx=$((vx + 4)) cy=$((vy + 4 + caption))

# Another X11 program, clear of the overlay, to be the active window in one case below.
xmessage -title other -geometry 200x150 -buttons '' ' ' >/dev/null 2>&1 &
x_pids+=($!)
wait_until 5 yes client_shown xmessage '^other$'
other=$(client_window xmessage '^other$')
move_window "$other" $((width - 400)) 100

# Click-through onto the native window: one case per row, each from a fresh start with the native
# window active, and "Stay on top" ticked but in the first. Each case first checks that the window it names is the active one; the outcome
# ("reached" or "lost") is then checked where the compositor honours the grey (GNOME), else
# printed as a measured fact.
grey_x=$((cx + 24)) grey_y=$((cy + 24))
# active_name: the X11 window that is active, by the names used here ("none": a native one).
# WMQUIRK(mutter 48): while a Wayland window is active it names a 1 x 1 window of its own, which
# no client has: "none" is any window outside the client list.
active_name() {
  local id
  id=$(($(xprop -root _NET_ACTIVE_WINDOW | grep -o '0x[0-9a-f]*')))
  case $id in
    "$main") echo panel ;; "$view") echo overlay ;; "$other") echo other ;; 0) echo none ;;
    *) xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*' | xargs printf '%d\n' | grep -qx "$id" &&
         echo unknown || echo none ;;
  esac
}
is_active() { [ "$(active_name)" = "$1" ]; }
# one_click NAME ACTIVE PREPARE: PREPARE makes ACTIVE the active window ("any": not checked) and
# leaves the pointer where it names; then one click on the grey, from a fresh start with the native
# window active. Sets got: "reached", "reached at X Y" or "lost".
one_click() {
  local name=$1 active=$2 prepare=$3 n
  click_at $free_x $free_y   # the native window active again
  wait_until 5 yes holds native_active
  $prepare
  if [ "$active" != any ]; then
    # WMQUIRK(mutter 48): after the session's first click through the grey, the next click on the
    # panel was lost (7 runs of 7; Xwayland did not learn that the pointer had come onto it):
    # such a case starts once more from the native window, and says so.
    if ! wait_until 5 yes holds is_active "$active" >/dev/null && [ "$session" = gnome ]; then
      echo "# $name: the click that makes $active active was lost; tried again"
      click_at $free_x $free_y
      wait_until 5 yes holds native_active
      $prepare
      wait_until 5 yes holds is_active "$active"
    fi
    [ "$active" = none ] && wait_until 5 yes holds native_active
    check "$name: $active is active before the click" "$(active_name)" "$active"
  fi
  n=$(presses)
  click_grey
  got=$(wait_press "$n")
  [ "$got" = lost ] || got=$([ "$got" = "$((grey_x - ox)) $((grey_y - oy))" ] && echo reached || echo "reached at $got")
}
# Which cases are checked: those marked "checked" under GNOME 43, every one marked "checked" or
# "timed" under GNOME 48 and KWin 6 (they take the shape with the window, not after its picture),
# none under KWin 5.
case $session in
  gnome) [ "$(major_version gnome-shell)" -ge 48 ] 2>/dev/null &&
           checked_cases="checked timed" || checked_cases=checked ;;
  kwin) [ "$(major_version kwin_wayland)" -ge 6 ] 2>/dev/null &&
          checked_cases="checked timed" || checked_cases="" ;;
esac
# measure checked|timed|measured NAME ACTIVE PREPARE: one click (one_click), checked where the
# compositor honours the grey (above), else printed as a measured fact. Under GNOME the overlay's shape reaches
# mutter ahead of its picture only by a margin of time (docs/wayland.md): on a loaded machine about
# one click in fifty is lost, so a case whose click is lost is tried once more from a fresh start,
# and says so. With the workaround switched off four of the six checked cases still fail (seen).
measure() {
  local how=$1 name=$2 active=$3 prepare=$4 got
  one_click "$name" "$active" "$prepare"
  if [[ " $checked_cases " == *" $how "* ]]; then
    if [ "$got" = lost ] && [ "$session" = gnome ]; then
      echo "# $name: the click was lost once; tried again"
      one_click "$name" "$active" "$prepare"
    fi
    check "$name: the click through the grey reaches the native window" "$got" reached
  else
    echo "# measured: $name: $got"
  fi
}
click_grey() { click_at $grey_x $grey_y; }
turn_line() { click_client "$main" 610 48; }   # line 1's arrow in the panel
panel_twice() { turn_line; click_grey; }         # the first of two clicks in a row
caption_click() { click_at $((vx + 40)) $((vy + 4 + caption / 2)); }
other_up() { xdotool windowactivate "$other"; }   # as a taskbar would: the native window covers it
# resting: the pointer rests on the native window a moment, as a hand does (nothing to wait for).
resting() { turn_line; move_to $((grey_x + 300)) $((grey_y + 300)); sleep 0.5; }
steps() {
  local step
  turn_line
  for step in $(seq 0 10); do
    move_to $((vx + 40 + (grey_x - vx - 40) * step / 10)) $((vy + 4 + caption / 2 + (grey_y - vy - 4 - caption / 2) * step / 10))
  done
}
# "Stay on top" unticked: the native window, clicked, rises over the whole overlay; the panel,
# brought up as a taskbar does and clicked on its face, brings the overlay up with it, above the
# native window.
panel_up() {
  local px py pw ph
  xdotool windowactivate "$main"
  wait_until 5 yes holds is_active panel
  read -r px py pw ph < <(window_geometry "$main")
  click_at $((px + 330)) $((py + 135))   # the panel's face, clear of its controls
  drawn_at $((cx + 152)) $((cy + 123)) 0,0,255
}
click_client "$main" 473 109   # untick "Stay on top"
wait_until 5 no has_state "$main" _NET_WM_STATE_ABOVE
measure checked "unticked: the native window, then the panel, then the grey" panel panel_up
# "Stay on top" again for the cases below, ticked as in the panel brought up first.
xdotool windowactivate "$main"
wait_until 5 yes holds is_active panel
click_client "$main" 473 109
wait_until 5 yes has_state "$main" _NET_WM_STATE_ABOVE
measure checked "native window active, straight" none true
# Measured only under GNOME: a click that comes at once after a line is turned can land before
# mutter has the new picture's shape; under the sanitizer build in CI it was lost twice in a row
# (docs/wayland.md).
measure timed "panel active (a line turned), straight" panel turn_line
measure checked "panel active, the second of two clicks" any panel_twice
measure checked "overlay active (its caption clicked), straight" overlay caption_click
measure checked "another X11 program active, straight" other other_up
measure checked "panel active, resting on the native window first" panel resting
measure checked "panel active, from the overlay's caption in small steps" panel steps

# The same click through the hole of a minimal X11 window without a toolkit (holed_window: its
# middle cut out of its bounding shape, as the overlay's grey is, no frame, above the native
# window), clear of Trevasc's windows: tells the compositor's part from the program's.
"$holed_tool" bounding 200 600 >"$x_tmp/holed.log" 2>&1 &
x_pids+=($!)
wait_until 5 yes holds xdotool search --onlyvisible --name '^holed$' ||
  { echo "FAIL: the minimal holed window did not show"; exit 1; }
move_window "$(xdotool search --onlyvisible --name '^holed$' | head -n1)" 200 600   # as a person would place it
click_at $free_x $free_y   # the native window active, and raised as far as it goes
wait_until 5 yes holds native_active
[ $composed = no ] ||
  check_until "composed: the minimal holed window is seen above the native window" 200,60,160 composed_pixel 250 650
grey_x=350 grey_y=750
measure measured "a minimal X11 window's hole, native window active" none true

end_report "under $session on Wayland with a native window"
