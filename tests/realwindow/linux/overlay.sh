#!/usr/bin/env bash
# The Linux program on a real X server under a real window manager (Xvfb + openbox, xfwm4 and
# KWin each with and without compositing, mutter or marco), driven with xdotool and checked with
# screenshots, xprop and the pointer's shape.
# Usage: overlay.sh PATH/TO/Trevasc [WINDOW-MANAGER] [PATH/TO/pointer_shape]
set -u
program=${1:?usage: overlay.sh PATH/TO/Trevasc [WINDOW-MANAGER] [PATH/TO/pointer_shape]}
wm=${2:-openbox}
pointer_shape=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"

face=240,240,240          # the overlay's border
other_colour=200,50,50    # the other program's window

geometry_is_not() { [ "$(window_geometry "$1")" != "$2" ] && echo yes || echo no; }
views() { xdotool search --all --pid "$pid" --name '^View$' | sort | tr '\n' ' '; }
shape_now() { "$pointer_shape"; }
shape_is_not() { [ "$(shape_now)" != "$1" ] && echo yes || echo no; }
above_panel() { above "$view" "$main"; }
# input_shape_is_bounding: "yes" when the overlay's X input shape is its bounding shape, which
# holds more than the window's one rectangle (its frame and lines).
input_shape_is_bounding() {
  local tool=${TREVASC_WINDOW_SHAPE:?the program that prints the shapes of a window} bounding input
  bounding=$("$tool" "$view" bounding) && input=$("$tool" "$view" input) || { echo "no shape read"; return; }
  [ "$(wc -l <<<"$bounding")" -gt 1 ] && [ "$input" = "$bounding" ] && echo yes || echo no
}
line_shown() { [ "$(pixel $((cx + 152)) $((cy + 123)))" = 0,0,255 ] && echo yes || echo no; }
# show_mask: a click on "Show mask window"; waits until the overlay is on the screen.
show_mask() {
  click_client "$main" 60 18
  wait_until 5 shown shown "$view"
}
# nudge BUTTON DX DY: a click on a nudge button moves the overlay by one pixel.
nudge() {
  local x y
  read -r x y < <(client_pos "$view")
  case $1 in
    Left) click_client "$main" 127 109 ;;
    Right) click_client "$main" 216 109 ;;
    Up) click_client "$main" 171 97 ;;
    Down) click_client "$main" 171 123 ;;
  esac
  check_until "$1 moves the overlay one pixel" "$((x + $2)) $((y + $3))" client_pos "$view"
}
# tick_stay_on_top YES|NO: a click on the control panel's check box, which the panel's state shows
# (and the overlay's, while it is shown).
tick_stay_on_top() {
  click_client "$main" 473 109
  # Under openbox in the Debian 13 root the first click on the panel after it was restored from
  # minimised had no effect now and then (1 run in 5, the check box drawn as before; the cause is
  # not found): such a click is given once more, and says so. A state that does not follow a click
  # that did take is still caught by the checks after.
  if ! wait_until 5 "$1" has_state "$main" _NET_WM_STATE_ABOVE >/dev/null; then
    echo "# the click on \"Stay on top\" had no effect; clicked again"
    click_client "$main" 473 109
    wait_until 5 "$1" has_state "$main" _NET_WM_STATE_ABOVE
  fi
  [ "$(mapped "$view")" != IsViewable ] || wait_until 5 "$1" has_state "$view" _NET_WM_STATE_ABOVE
}
# close_overlay: a click on the overlay's close box; waits until it is hidden.
close_overlay() {
  local x y w h
  read -r x y w h < <(window_geometry "$view")
  xdotool mousemove $((x + w - 6 - side + side / 2)) $((y + 6 + side / 2)) click 1
  wait_until 5 IsUnMapped mapped "$view"
}

# The control panel is centred by its outer size, frame included; the overlay exists from the
# start, unmapped, as one X window that it keeps to the end.
check_start() {
  read -r wax way waw wah < <(work_area)
  check_panel_centred
  view=$(program_window '^View$')
  [ -n "$view" ] || { echo "FAIL: the overlay window does not exist at start"; exit 1; }
  check "the overlay is hidden at start" "$(mapped "$view")" IsUnMapped
  first_views=$(views)
}

# The first showing: size, place, scene, border, caption bar and its one button.
check_first_showing() {
  local title
  # Below the overlay's place only the ground window, so that see-through pixels show its colour.
  move_window "$main" 0 0
  show_mask
  read -r vx vy vw vh < <(window_geometry "$view")
  check "the overlay's outer width is the image's and two borders" "$vw" 313
  caption=$((vh - 8 - 246))   # the caption bar's height: the rest of the outer height
  side=$((caption - 4))
  check "the caption bar is as low as a tool window's" "$([ $caption -ge 16 ] && [ $caption -le 26 ] && echo yes)" yes
  check "the overlay is centred on its first showing" "$vx $vy" \
    "$((wax + (waw - vw) / 2)) $((way + (wah - vh) / 2))"
  cx=$((vx + 4)) cy=$((vy + 4 + caption))   # the image's top left on the screen
  check_until "centre pixel in the middle line colour" 0,0,255 pixel $((cx + 152)) $((cy + 123))
  check "line 1 at 45 degrees in the line colour" "$(pixel $((cx + 200)) $((cy + 171)))" 255,0,0
  check "line 2 at 0 degrees in the line colour" "$(pixel $((cx + 300)) $((cy + 123)))" 255,0,0
  check "grey shows what lies beneath" "$(pixel $((cx + 20)) $((cy + 200)))" "$ground"
  check "grey shows what lies beneath (top right)" "$(pixel $((cx + 290)) $((cy + 20)))" "$ground"
  check "nothing is dimmed beside the overlay (right)" "$(pixel $((vx + vw + 6)) $((vy + vh / 2)))" "$ground"
  check "nothing is dimmed beside the overlay (below)" "$(pixel $((vx + vw / 2)) $((vy + vh + 6)))" "$ground"
  check "left border shown" "$(pixel $((vx + 2)) $((vy + vh / 2)))" "$face"
  check "right border shown" "$(pixel $((vx + vw - 3)) $((vy + vh / 2)))" "$face"
  check "top border shown" "$(pixel $((vx + vw / 2)) $((vy + 2)))" "$face"
  check "bottom border shown" "$(pixel $((vx + vw / 2)) $((vy + vh - 3)))" "$face"
  title=$(pixel $((vx + vw / 2)) $((vy + 4 + caption / 2)))
  check_differs "caption bar shown" "$title" "$ground" "$face"
  local box_x=$((vx + vw - 6 - side + side / 2)) box_y=$((vy + 6 + side / 2))   # the close box's middle
  check_differs "the caption bar has a close box" "$(pixel $box_x $box_y)" "$title"
  check "the caption bar has no other button" "$(pixel $((box_x - side - 2)) $box_y)" "$title"
  # Xwayland gives a Wayland compositor the input region from the input shape alone.
  check_until "the overlay takes input where its shape shows it" yes input_shape_is_bounding
}

# Owned tool window: transient for the panel, no taskbar entry, above the panel, no maximise.
check_tool_window() {
  local motif request
  check "the overlay is owned by the control panel" \
    "$(xprop -id "$view" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*' | xargs printf '%d')" "$main"
  check "the overlay skips the taskbar" "$(has_state "$view" _NET_WM_STATE_SKIP_TASKBAR)" yes
  check "the control panel has a taskbar entry" "$(has_state "$main" _NET_WM_STATE_SKIP_TASKBAR)" no
  # KWin keeps only the states it knows: there the overlay is out of the task switcher too.
  case "$wm" in kwin*) check "the overlay skips KWin's task switcher" "$(has_state "$view" _KDE_NET_WM_STATE_SKIP_SWITCHER)" yes ;; esac
  check "the overlay lies above the control panel" "$(above_panel)" yes
  motif=($(xprop -id "$view" _MOTIF_WM_HINTS | sed 's/.*= //; s/,//g'))
  check "the overlay's Motif hints name its functions, maximise not among them" \
    "${#motif[@]} $(( ${motif[0]:-0} & 1 )) $(( ${motif[1]:-0} & 16 ))" "5 1 0"
  # Some window managers offer maximise and full screen whatever the hints say: the overlay keeps
  # its place and size.
  for request in maximized_vert,maximized_horz fullscreen; do
    wmctrl -i -r "$view" -b add,$request
    # Some window managers do as asked and the program then takes its place and size back; others
    # refuse, and a refusal leaves no trace: the window manager gets a second to act, then the
    # program its time to undo it.
    wait_until 1 yes geometry_is_not "$view" "$vx $vy $vw $vh" >/dev/null
    check_until "asked for $request, the overlay keeps its place and size" "$vx $vy $vw $vh" window_geometry "$view"
  done
}

# Another program (the capture program whose picture the overlay lies on) opens beside the
# overlay, and a click into it, beside the overlay and then over it, is the first switch to it:
# the overlay stays on the screen with its lines, and the other program keeps the focus.
check_beside_other_program() {
  local other other_pid ticked
  xmessage -title other -buttons '' -bg '#c83232' -geometry 330x420+850+150 'another program' >/dev/null 2>&1 &
  other_pid=$!
  x_pids+=($other_pid)
  wait_until 10 yes client_shown xmessage '^other$' >/dev/null
  other=$(client_window xmessage '^other$')
  [ -n "$other" ] && wait_until 5 yes framed "$other" || { echo "FAIL: the other program's window did not appear"; exit 1; }
  # click_other: a click into the other program, which the window manager makes active.
  click_other() {
    local ox oy ow oh
    read -r ox oy ow oh < <(window_geometry "$other")
    # WMQUIRK(mutter 48): a press that comes with the pointer's arrival activates the window the
    # pointer came from (the ground); a hand's pace, the pointer there a moment before the press.
    xdotool mousemove $((ox + ow - 30)) $((oy + oh - 30))
    sleep 0.2
    xdotool click 1
    wait_until 5 "$other" active_window
    # The checks after it are of what must not change: nothing marks the moment a wrong reaction
    # to the switch would come, so the program gets a moment for it.
    sleep 0.5
  }
  for ticked in no yes; do
    [ $ticked = yes ] && tick_stay_on_top yes
    click_other
    check "the other program is active (Stay on top ticked: $ticked)" "$(active_window)" "$other"
    check "the overlay stays shown beside the active program (ticked: $ticked)" "$(shown "$view")" shown
    check_until "its lines stay on the screen (ticked: $ticked)" yes line_shown
    check "the overlay stays above its panel (ticked: $ticked)" "$(above_panel)" yes
  done
  move_window "$other" $((vx + 60)) $((vy + 40))
  click_other
  check "the overlay stays shown over the active program" "$(shown "$view")" shown
  check "its lines stay above the other program" "$(line_shown)" yes
  check_until "grey shows the other program beneath" "$other_colour" pixel $((cx + 290)) $((cy + 100))
  tick_stay_on_top no
  click_other
  check "unticked, the overlay stays shown beneath the active program" "$(shown "$view")" shown
  check_until "unticked, the other program covers the lines" "$other_colour" pixel $((cx + 152)) $((cy + 123))
  check "unticked, the overlay stays above its panel" "$(above_panel)" yes
  kill "$other_pid" 2>/dev/null
  wait "$other_pid" 2>/dev/null
  forget_pid "$other_pid"
  wait_until 5 "$ground" pixel $((cx + 290)) $((cy + 100))
}

# The hand pointer over a line, the arrow over the caption.
check_pointer_shape() {
  [ -n "$pointer_shape" ] || return 0
  xdotool mousemove --sync $((vx + 40)) $((vy + 4 + caption / 2))
  arrow=$(shape_now)
  xdotool mousemove --sync $((cx + 250)) $((cy + 123))
  wait_until 5 yes shape_is_not "$arrow" >/dev/null
  hand=$(shape_now)
  check_differs "the pointer over a line differs from the one over the caption" "$hand" "$arrow"
}

# Moving: nudges by one pixel, drags that follow the pointer, short clicks that move nothing.
check_moving() {
  local at size
  nudge Right 1 0
  nudge Down 0 1
  nudge Left -1 0
  nudge Up 0 -1
  size=$(client_size "$view")
  check_drags "$view" "$caption"
  # A short click on a line or the caption leaves no move behind: the pointer then moves alone.
  read -r vx vy vw vh < <(window_geometry "$view")
  for at in "$((vx + 4 + 250)) $((vy + 4 + caption + 123))" "$((vx + 40)) $((vy + 4 + caption / 2))"; do
    xdotool mousemove $at click 1
    # A move that stuck shows only when the pointer moves on: nothing to wait for but the pointer.
    sleep 0.1
    xdotool mousemove_relative 50 37
    sleep 0.2
    xdotool mousemove_relative 20 10
    sleep 0.2
  done
  check "a short click on a line or the caption does not start a move" "$(client_pos "$view")" "$vx $vy"
  check "the overlay keeps its size when dragged" "$(client_size "$view")" "$size"
}

# Sizing by the right edge and by the bottom right corner re-centres the scene; the smallest size.
check_sizing() {
  drag $((vx + vw - 2)) $((vy + vh / 2)) 40 0
  check_until "the right edge sizes the overlay" "353 $((caption + 254))" client_size "$view"
  read -r vx vy vw vh < <(window_geometry "$view")
  check_until "the scene is re-centred after sizing by an edge" 0,0,255 pixel $((vx + 4 + 172)) $((vy + 4 + caption + 123))
  drag $((vx + vw - 2)) $((vy + vh - 2)) 20 30
  check_until "the corner sizes the overlay both ways" "373 $((caption + 284))" client_size "$view"
  read -r vx vy vw vh < <(window_geometry "$view")
  check_until "the scene is re-centred after sizing by a corner" 0,0,255 pixel $((vx + 4 + 182)) $((vy + 4 + caption + 138))
  check_until "the input shape follows the shape of the re-centred scene" yes input_shape_is_bounding
  check_smallest_size "$view" "$main" "$caption"
  # The image is now 365 x 276 with its centre at (182, 138); its pixel (20, 20) is grey.
}

# Click-through: lay that grey pixel over "Stay on top" and click it.
check_click_through() {
  local px py pw ph target_x target_y box_look
  read -r px py pw ph < <(window_geometry "$main")
  target_x=$((px + 473)) target_y=$((py + 109))
  move_window "$view" 900 50
  box_look=$(pixel "$target_x" "$target_y")
  move_window "$view" $((target_x - 24)) $((target_y - 24 - caption))
  check "overlay laid over the check box" "$(client_pos "$view")" "$((target_x - 24)) $((target_y - 24 - caption))"
  check_until "the check box shows through" "${box_look:-no pixel read}" pixel "$target_x" "$target_y"
  read -r vx vy vw vh < <(window_geometry "$view")
  xdotool mousemove "$target_x" "$target_y" click 1
  check_until "a click on grey reaches the window beneath (Stay on top ticked)" yes has_state "$main" _NET_WM_STATE_ABOVE
  check_until "stay on top reaches the overlay" yes has_state "$view" _NET_WM_STATE_ABOVE
  check "the overlay did not move" "$(client_pos "$view")" "$vx $vy"
  check "the overlay keeps its X window" "$(views)" "$first_views"
  if [ -n "$pointer_shape" ]; then
    # Line 1 passes the image's pixel (64, 20), near the check box.
    xdotool mousemove --sync $((vx + 4 + 64)) $((vy + 4 + caption + 20))
    check_until "the hand pointer over a line stays" "$hand" shape_now
  fi
  xdotool mousemove "$target_x" "$target_y" click 1
  check_until "Stay on top unticked through the grey" no has_state "$main" _NET_WM_STATE_ABOVE
  check_until "the overlay leaves the topmost band" no has_state "$view" _NET_WM_STATE_ABOVE
  check "the overlay still keeps its X window" "$(views)" "$first_views"
}

# Minimising the panel hides the overlay; restoring brings both back.
check_minimise() {
  move_window "$view" 600 200
  xdotool windowminimize "$main"
  check_until "a minimised panel hides the overlay" hidden shown "$view"
  check_until "the hidden overlay is gone from the screen" "$ground" pixel 602 300
  xdotool windowactivate "$main" 2>/dev/null
  check_until "restoring the panel brings the overlay back" shown shown "$view"
  check_until "the overlay is on the screen again" "$face" pixel 602 300
  check "the overlay still skips the taskbar" "$(has_state "$view" _NET_WM_STATE_SKIP_TASKBAR)" yes
  check "the overlay is back at its place" "$(client_pos "$view")" "600 200"
}

# Hidden by its close box and shown again, the overlay ticked to stay on top is still on top: above
# another program that is active over it.
check_shown_again_on_top() {
  local other other_pid
  tick_stay_on_top yes
  close_overlay
  show_mask
  check_until "shown again, the overlay stays on top" yes has_state "$view" _NET_WM_STATE_ABOVE
  read -r vx vy vw vh < <(window_geometry "$view")
  xmessage -title other -buttons '' -bg '#c83232' -geometry "330x420+$((vx + 60))+$((vy + 40))" 'another program' >/dev/null 2>&1 &
  other_pid=$!
  x_pids+=($other_pid)
  wait_until 10 yes client_shown xmessage '^other$' >/dev/null
  other=$(client_window xmessage '^other$')
  [ -n "$other" ] && wait_until 5 yes framed "$other" || { echo "FAIL: the other program's window did not appear"; exit 1; }
  xdotool windowactivate "$other" 2>/dev/null
  wait_until 5 "$other" active_window
  # The centre of the image, as sized before.
  check_until "shown again, its lines stay above the active program" 0,0,255 \
    pixel $((vx + 4 + $(half_even $((vw - 8))))) $((vy + 4 + caption + $(half_even $((vh - 8 - caption)))))
  check "shown again, the overlay lies above the active program" "$(above "$view" "$other")" yes
  kill "$other_pid" 2>/dev/null
  wait "$other_pid" 2>/dev/null
  forget_pid "$other_pid"
  tick_stay_on_top no
}

# Minimising the panel hides the overlay whatever closing, showing and "Stay on top" came before;
# restoring brings it back.
check_minimise_after_sequences() {
  local sequence step
  for sequence in "close show tick untick tick close show untick" "tick close show untick" "tick close show" "close show"; do
    for step in $sequence; do
      case $step in
        close) close_overlay ;;
        show) show_mask ;;
        tick) tick_stay_on_top yes ;;
        untick) tick_stay_on_top no ;;
      esac
    done
    xdotool windowminimize "$main"
    check_until "after \"$sequence\", a minimised panel hides the overlay" hidden shown "$view"
    xdotool windowactivate "$main" 2>/dev/null
    check_until "after \"$sequence\", restoring the panel brings the overlay back" shown shown "$view"
    # The next sequence's clicks go to the panel once it is active again: clicked before, under
    # openbox in the Debian 13 root, they were lost now and then (1 run in 5).
    wait_until 5 "$main" active_window >/dev/null
    [ "$(has_state "$main" _NET_WM_STATE_ABOVE)" = no ] || tick_stay_on_top no
  done
}

# The close box only hides the overlay; "Show mask window" brings it back at the same place, also
# after a nudge while hidden; Alt+F4 hides it too; the overlay minimised alone comes back.
check_hiding() {
  read -r vx vy vw vh < <(window_geometry "$view")
  xdotool mousemove $((vx + vw - 6 - side + side / 2)) $((vy + 6 + side / 2)) click 1
  check_until "the close box hides the overlay" IsUnMapped mapped "$view"
  check "the close box leaves the program running" "$(kill -0 $pid 2>/dev/null && echo running)" running
  # A hidden overlay moves too, and shows at the new place.
  click_client "$main" 216 109   # "Right"
  # The hidden overlay shows no move to wait for; the pause keeps the two clicks from being
  # taken as one double click.
  sleep 0.3
  show_mask
  check_until "shown again at its last place, nudged while hidden" "$((vx + 1)) $vy" client_pos "$view"

  # The overlay minimised alone: "Show mask window" brings it back.
  case "$wm" in
    # WMQUIRK(openbox): asked to minimise the overlay, it minimises the control panel with it
    # (both iconic), as it does with every owned window.
    # WMQUIRK(mutter): it offers no minimise for an owned window (_NET_WM_ALLOWED_ACTIONS has no
    # _NET_WM_ACTION_MINIMIZE) and leaves it shown when asked.
    openbox | mutter)
      echo "#    $wm does not minimise the overlay alone: not checked here" ;;
    *)
      xdotool windowminimize "$view"
      check_until "the overlay is minimised alone" hidden shown "$view"
      check "the control panel stays shown while the overlay is minimised" "$(shown "$main")" shown
      click_client "$main" 60 18
      check_until "Show mask window brings back the overlay minimised alone" shown shown "$view" ;;
  esac

  # Alt+F4 on the overlay only hides it too (a click on its caption gives it the focus first).
  read -r vx vy vw vh < <(window_geometry "$view")
  xdotool mousemove $((vx + 40)) $((vy + 4 + caption / 2)) click 1
  wait_until 5 "$view" active_window
  xdotool key alt+F4
  check_until "Alt+F4 hides the overlay" IsUnMapped mapped "$view"
  check "Alt+F4 on the overlay leaves the program running" "$(kill -0 $pid 2>/dev/null && echo running)" running
  check "the overlay kept one X window throughout" "$(views)" "$first_views"
}

# The control panel keeps the window manager's frame; maximising uncovers "&Fermer" and
# restoring gives the layout's size back, while its border does not size it.
check_panel_frame() {
  local mx my mw mh fl fr ft fb
  read -r fl fr ft fb < <(frame_extents "$main")
  check "the control panel keeps the window manager's caption" "$([ "${ft:-0}" -gt 0 ] && echo yes)" yes
  # fermer_shown: whether the "&Fermer" button (more than three colours) is on the screen.
  fermer_shown() {
    read -r mx my mw mh < <(window_geometry "$main")
    [ "$(import -window root -crop "75x25+$((mx + 1033))+$((my + 62))" -format %k info: 2>/dev/null)" -gt 3 ] 2>/dev/null &&
      echo yes || echo no
  }
  panel_wider_than() { [ "$(client_size "$main" | awk '{print $1}')" -gt "$1" ] 2>/dev/null && echo yes || echo no; }
  # WMQUIRK(openbox): it maximises only a window that its border may size.
  if [ "$wm" != openbox ]; then
    wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
    check_until "maximising widens the control panel" yes panel_wider_than 1107
    check_until "maximising uncovers the \"&Fermer\" button" yes fermer_shown
    wmctrl -i -r "$main" -b remove,maximized_vert,maximized_horz
    check_until "restoring gives the control panel its size back" "668 144" client_size "$main"
  fi
  # WMQUIRK(kwin_x11, mutter, marco): they let the border size any window that can be maximised.
  if [ "$wm" = openbox ] || [ "${wm%-nocomp}" = xfwm4 ]; then
    read -r mx my mw mh < <(window_geometry "$main")
    xdotool mousemove $((mx + mw + fr / 2)) $((my + mh / 2)) mousedown 1 mousemove $((mx + mw + 40)) $((my + mh / 2))
    sleep 0.2   # the pointer's pace, as in drag
    xdotool mouseup 1
    # A border that rightly does nothing leaves nothing to wait for.
    sleep 0.3
    check "the control panel's border does not size it" "$(client_size "$main")" "668 144"
  fi
}

# A window manager busy as the program starts (stopped here until the panel has been placed;
# seen under load) tells the panel's frame only after the first showing: the panel is
# centred again by it once mapped.
check_centred_by_a_late_frame() {
  # placed: "yes" once the panel has been placed for its first showing (its size hints then
  # name the place), after it has read what frame the window manager told.
  placed() {
    local w
    w=$(xdotool search --all --pid "$pid" --name '^Trevasc \(v1\.0\)$' 2>/dev/null | head -n1)
    [ -n "$w" ] && xprop -id "$w" WM_NORMAL_HINTS 2>/dev/null | grep -q 'specified location' && echo yes || echo no
  }
  kill -STOP "$x_wm_pid"
  ${TREVASC_EMULATOR:+"$TREVASC_EMULATOR"} "$program" &
  pid=$!
  x_pids+=($pid)
  wait_until 10 yes placed || fail "the control panel was not shown while the window manager was busy"
  kill -CONT "$x_wm_pid"
  main=$(timeout 10 xdotool search --sync --all --onlyvisible --pid "$pid" --name '^Trevasc \(v1\.0\)$' | head -n1)
  [ -n "$main" ] || fail "the control panel did not appear"
  check_until "the control panel is centred by a frame told late" "0 0" panel_off_centre
  stop_trevasc
}

require_x_tools
start_x 1280x800 "$wm"
echo "# window manager: $wm"
ground_window 1200x700
start_trevasc "$program"

check_start
check_first_showing
check_tool_window
check_beside_other_program
check_pointer_shape
check_moving
check_sizing
check_click_through
check_minimise
check_shown_again_on_top
check_minimise_after_sequences
check_hiding
check_panel_frame
press_alt_e "$main" $pid
check "Alt+E ends the program with exit code 0" "$exit_code" 0
[ "$wm" = openbox ] && check_centred_by_a_late_frame
end_report "under $wm"
