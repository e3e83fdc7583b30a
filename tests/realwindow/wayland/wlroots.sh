#!/usr/bin/env bash
# The Linux program under a wlroots compositor (labwc, the Raspberry Pi's desktop, or sway),
# headless, with real pointer input through the wlr virtual pointer, over a native Wayland window
# (native_window, maximized, logging its presses) and an X11 window (holed_window, logging its
# presses). Every check reads what a person sees: the composed screen (grim), the presses that the
# windows beneath get, and the toplevels that the compositor lists for taskbars (wlr_toplevels);
# none reads the overlay's X window, which a native overlay does not have. One line per case, in
# the order a person goes: the panel, "Show mask window", the capture program clicked, the lines
# dragged, the grey clicked through with each window active, the nudges, the close box, the border,
# minimising, "Stay on top" off.
# Under sway the cases that its policy does not allow are printed as measured, not checked
# (docs/wayland.md).
# Usage: wlroots.sh PATH/TO/Trevasc labwc|sway PATH/TO/wlr_input PATH/TO/native_window
#        PATH/TO/holed_window PATH/TO/wlr_toplevels
set -u
usage="usage: wlroots.sh PATH/TO/Trevasc labwc|sway PATH/TO/wlr_input PATH/TO/native_window PATH/TO/holed_window PATH/TO/wlr_toplevels"
program=${1:?$usage}
session=${2:?$usage}
input_tool=${3:?$usage}
native_tool=${4:?$usage}
holed_tool=${5:?$usage}
toplevels_tool=${6:?$usage}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../linux/xsession.sh"
source "$here/session.sh"

require_x_tools
# labwc's headless screen (it has no setting for another size); sway is given the same.
width=1280 height=720
start_session "$session" $width $height "$input_tool"
# The cases sway's policy does not allow: measured and printed.
measured_only=""
[ "$session" = sway ] && measured_only="stay_on_top click_x11 close_box nudges"
# expect CASE NAME ACTUAL EXPECTED: a check, or under a compositor that does not allow CASE, the
# measured outcome.
expect() {
  if [[ " $measured_only " == *" $1 "* ]]; then
    echo "# measured: $2: $3 (where the program does it: $4)"
  else
    check "$2" "$3" "$4"
  fi
}
# expect_until CASE NAME EXPECTED COMMAND...: expect, once COMMAND shows the effect (5 s at most).
expect_until() {
  local case=$1 name=$2 expected=$3
  shift 3
  wait_until 5 "$expected" "$@" >/dev/null
  expect "$case" "$name" "$("$@")" "$expected"
}

# overlay_seen: "X Y W" of the overlay's image as the composed screen shows it: its top left and
# its width, read from line 2, which lies level through the centre (123 rows down) from the image's
# left edge to its right one in the line colour (the two lines that cross it leave a gap of a
# pixel or two); "none" when no such line is seen, nothing when the screen gave no picture.
overlay_seen() {
  local row
  screen || return 1
  row=$(convert "$x_tmp/screen.png" -fill black +opaque '#ff0000' -fill white -opaque '#ff0000' -colorspace gray \
    -scale "1x$height!" -depth 16 txt:- | awk -F'[,:() ]+' -v w=$width 'NR > 1 && $3 * w >= 100 * 65535 {print $2; exit}')
  [ -n "$row" ] || { echo none; return 0; }
  convert "$x_tmp/screen.png" -crop "${width}x1+0+$row" -depth 8 txt:- |
    awk -F'[,: ]+' -v row="$row" '/#FF0000 / && !done {if (f == "") f = $1; else if ($1 - l > 3) done = 1; if (!done) l = $1}
      END {if (f != "") print f, row - 123, l - f + 1}'
}
# overlay_at: "X Y" of the image, or "none"; overlay_shown: whether it is seen.
overlay_at() { overlay_seen | awk '{print $1 ($2 == "" ? "" : " " $2)}'; }
overlay_shown() { local seen; seen=$(overlay_seen) && [ -n "$seen" ] && [ "$seen" != none ]; }
# stay_on_top_box: "ticked" or "unticked", as the composed screen shows "Stay on top"'s box: dark
# pixels of its mark in the middle of the box, or none.
stay_on_top_box() {
  screen || return 1
  convert "$x_tmp/screen.png" -crop "9x9+$((mx + 469))+$((my + 105))" -colorspace gray -threshold 50% \
    -format '%[fx:mean < 0.95 ? 1 : 0]' info: | sed 's/^1$/ticked/; s/^0$/unticked/'
}
# set_stay_on_top ticked|unticked: a click on "Stay on top", seen to take on the screen, with the
# pointer moved on to the panel's face: the compositor draws it into the picture.
# WMQUIRK(labwc 0.8): the first click on the panel after it was brought up by its taskbar entry
# was lost now and then: such a click is given once more, and says so.
set_stay_on_top() {
  click_client "$main" 473 109
  move_to $((mx + 330)) $((my + 135))
  if ! wait_until 2 "$1" stay_on_top_box >/dev/null; then
    echo "# the click on Stay on top was lost; given once more"
    click_client "$main" 473 109
    move_to $((mx + 330)) $((my + 135))
  fi
  check_until "Stay on top: its box is $1 on the screen" "$1" stay_on_top_box
}
# taskbar: the titles of Trevasc's windows that the compositor lists for taskbars, in one line.
taskbar() { "$toplevels_tool" | cut -f2 | grep -x -e 'Trevasc (v1.0)' -e View | sort | tr '\n' ' ' | sed 's/ $//'; }

start_native "$native_tool"
start_trevasc "$program" 15
# The panel brought up as a taskbar would (the compositor maps it below the active native window),
# at the top left.
xdotool windowactivate "$main"
wait_until 5 "$main" active_window >/dev/null
[ "$session" = sway ] || move_window "$main" 0 0
read -r mx my mw mh < <(window_geometry "$main")
face=240,240,240
drawn_at $((mx + 330)) $((my + 135)) "$face" ||
  { echo "FAIL: the control panel is not seen"; exit 1; }
# A click straight on the native window, clear of Trevasc's windows, tells where its pixels lie.
free_x=$((width - 60)) free_y=$((height - 40))
n=$(presses)
click_at $free_x $free_y
at=$(wait_press "$n")
[ "$at" != lost ] || { fail "a click straight on the native window did not reach it"; exit 1; }
read -r lx ly <<<"$at"
ox=$((free_x - lx)) oy=$((free_y - ly))
xdotool windowactivate "$main"
wait_until 5 "$main" active_window >/dev/null

# "Stay on top", then "Show mask window": the overlay is seen centred (across: its height is the
# frame's), with its lines.
set_stay_on_top ticked
click_client "$main" 60 18
wait_until 5 yes holds overlay_shown >/dev/null
read -r cx cy cw <<<"$(overlay_seen)"
check "Show mask window: the overlay is seen, centred across the screen, its image 305 wide" \
  "${cx:-none} ${cw:-}" "$(((width - 313) / 2 + 4)) 305"
[ "${cx:-none}" != none ] || end_report "under $session"
check "the focus line crosses at the image's centre" "$(pixel $((cx + 152)) $((cy + 123)))" 0,0,255
check "the grey shows the native window beneath" \
  "$(pixel $((cx + 20)) $((cy + 200)) | grep -x -e 250,200,40 -e 40,60,200 | sed 's/.*/native/')" native

# "Stay on top" ticked, the capture program clicked again and again: the overlay stays seen above
# it. (The panel, an X11 window, is printed: labwc's window manager knows no "above" state.)
kept=0 panel_kept=0
for i in 1 2 3; do
  n=$(presses)
  click_at $free_x $free_y
  wait_press "$n" >/dev/null
  wait_until 5 yes holds native_active >/dev/null
  [ "$(overlay_at)" = "$cx $cy" ] && kept=$((kept + 1))
  [ "$(pixel $((mx + 330)) $((my + 135)))" = "$face" ] && panel_kept=$((panel_kept + 1))
done
expect stay_on_top "Stay on top ticked: the overlay stays seen above the native window after each of 3 clicks into it" \
  "$kept of 3" "3 of 3"
echo "# measured: the panel stayed seen above the native window after $panel_kept of 3 clicks into it"

# The X11 window beneath, placed under the overlay's lower right grey (clear of its hole), line 2
# running across it, and reaching past the overlay's right, where it is seen; brought up before
# each of its cases, as the native window, clicked, covers it.
"$holed_tool" input $((cx + 180)) $((cy + 100)) >"$x_tmp/holed.log" 2>&1 &
x_pids+=($!)
wait_until 5 yes holds xdotool search --onlyvisible --name '^holed$' ||
  { echo "FAIL: the X11 window did not show"; exit 1; }
holed=$(xdotool search --onlyvisible --name '^holed$' | head -n1)
[ "$session" = sway ] || move_window "$holed" $((cx + 180)) $((cy + 100))
x_presses() { grep -c '^press ' "$x_tmp/holed.log"; }
more_x_presses_than() { [ "$(x_presses)" -gt "$1" ]; }
x11_seen() { [ "$(composed_pixel $((cx + 400)) $((cy + 200)))" = 200,60,160 ]; }
x11_up() { xdotool windowactivate "$holed"; wait_until 5 yes holds x11_seen >/dev/null; }

# panel_up: the panel brought up as its taskbar entry does (the native window, clicked, covers it).
panel_up() { xdotool windowactivate "$main"; wait_until 5 "$main" active_window >/dev/null; }
# bring_back: the overlay brought up as a person does who lost it beneath another window: the
# panel, then "Show mask window" (where it stays on top, it has not gone). The run ends when it is
# not seen.
bring_back() {
  panel_up
  click_client "$main" 60 18
  wait_until 5 yes holds overlay_shown >/dev/null
  read -r cx cy cw <<<"$(overlay_seen)"
  [ "${cx:-none}" != none ] || { fail "Show mask window: the overlay is not seen"; end_report "under $session"; }
}
panel_active() { panel_up; click_client "$main" 610 48; }   # line 1's arrow
overlay_active() { click_at $((cx + 40)) $((cy - 10)); sleep 0.3; }   # its caption (nothing to wait for on X)
native_activated() { click_at $free_x $free_y; wait_until 5 yes holds native_active >/dev/null; }
x11_activated() { click_at $((cx + 420)) $((cy + 300)); wait_until 5 "$holed" active_window >/dev/null; }
# through TARGET X Y: one click at X Y; "reached" when TARGET (native, x11) logs the press at that
# point, "reached at ...", "lost", or "not seen" when the overlay (its line 2 whole, also where it
# crosses the X11 window) or the X11 window beside it is not seen first: a window over the overlay
# would take the click itself.
through() {
  local target=$1 x=$2 y=$3 n n_native got hx hy hw hh
  [ "$(overlay_seen)" = "$cx $cy $cw" ] || { echo "not seen"; return; }
  if [ "$target" = native ]; then
    n=$(presses)
    click_at "$x" "$y"
    got=$(wait_press "$n")
    [ "$got" = "$((x - ox)) $((y - oy))" ] && echo reached || { [ "$got" = lost ] && echo lost || echo "reached at $got"; }
  else
    x11_seen || { echo "X11 window not seen"; return; }
    read -r hx hy hw hh < <(window_geometry "$holed")
    n=$(x_presses) n_native=$(presses)
    click_at "$x" "$y"
    if wait_until 2 yes holds more_x_presses_than "$n" >/dev/null; then
      got=$(grep '^press ' "$x_tmp/holed.log" | sed -n "$((n + 1))s/^press //p")
      [ "$got" = "$((x - hx)) $((y - hy))" ] && echo reached || echo "reached at $got"
    elif [ "$(presses)" -gt "$n_native" ]; then
      echo "lost (the native window beneath it got it)"
    else
      echo lost
    fi
  fi
}
# Click-through: the grey clicked with each window active in turn, onto the native window (upper
# left grey) and onto the X11 window (lower right grey), each case from the overlay brought up.
for case in "native panel" "native overlay" "native native" "x11 panel" "x11 overlay" "x11 x11"; do
  read -r target active <<<"$case"
  if [ $target = native ]; then gx=$((cx + 24)) gy=$((cy + 24)); else gx=$((cx + 230)) gy=$((cy + 180)); x11_up; fi
  bring_back
  case $active in
    panel) panel_active ;; overlay) overlay_active ;; native) native_activated ;; x11) x11_activated ;;
  esac
  expect "click_$target" "$active active: a click on the grey reaches the $target window beneath" \
    "$(through $target $gx $gy)" reached
done

bring_back

# Drags by a line and by the caption, the first right after a click on the panel: exact from the
# first press.
panel_active
drag $((cx + 250)) $((cy + 123)) 50 40
check_until "the first press after a click on the panel: dragging a line moves the overlay exactly" \
  "$((cx + 50)) $((cy + 40))" overlay_at
bring_back
drag $((cx + 40)) $((cy - 10)) -60 30
check_until "dragging the caption moves the overlay exactly" "$((cx - 60)) $((cy + 30))" overlay_at
bring_back

# The nudges: one pixel each.
for nudge in "Right 216 109 1 0" "Down 171 123 0 1" "Left 127 109 -1 0" "Up 171 97 0 -1"; do
  read -r name bx by dx dy <<<"$nudge"
  click_client "$main" "$bx" "$by"
  wait_until 5 "$((cx + dx)) $((cy + dy))" overlay_at >/dev/null
  expect nudges "$name moves the overlay one pixel" "$(overlay_at)" "$((cx + dx)) $((cy + dy))"
  bring_back
done

# The overlay above the panel: the panel laid over the overlay's right part and clicked on its
# face clear of the overlay; the overlay's line 2 is seen whole.
if [ "$session" != sway ]; then
  move_window "$main" $((cx + 150)) $((cy + 60))
  click_client "$main" 330 135
  wait_until 5 "$main" active_window >/dev/null
  check_until "the overlay is seen above the panel laid over it, the panel active" "$cx $cy 305" overlay_seen
  move_window "$main" 0 0
  bring_back
fi

# The first press on the close box right after a click on the panel hides the overlay; "Show mask
# window" brings it back at its place.
panel_active
click_at $((cx + 295)) $((cy - 10))
expect_until close_box "the first press after a click on the panel: the close box hides the overlay" none overlay_at
click_client "$main" 60 18
check_until "Show mask window brings it back at its place" "$cx $cy" overlay_at

# The first press on the sizing border right after a click on the panel: the right border dragged
# 40 pixels wider, the image re-centred (centre 172 of 345).
panel_active
drag $((cx + 306)) $((cy + 60)) 40 0
check_until "the first press after a click on the panel: the border sizes the overlay exactly" \
  "$cx $cy 345" overlay_seen
check "the resized overlay's drawing is re-centred" "$(pixel $((cx + 172)) $((cy + 123)))" 0,0,255
bring_back

# A minimised panel hides the overlay; restored (as its taskbar entry does), it brings it back.
xdotool windowminimize "$main"
check_until "a minimised panel hides the overlay" none overlay_at
xdotool windowactivate "$main"
check_until "restoring the panel brings the overlay back" "$cx $cy" overlay_at

# No taskbar entry: the compositor lists the panel, not the overlay.
check_until "the taskbar lists the panel and not the overlay" "Trevasc (v1.0)" taskbar

# "Stay on top" unticked: the native window clicked (what it shows then is printed), then the panel
# clicked on its face brings the overlay up with it, and its grey lets a click through.
set_stay_on_top unticked
native_activated
echo "# measured: unticked, the native window clicked: the overlay is $([ "$(overlay_at)" = "$cx $cy" ] && echo seen || echo covered)"
xdotool windowactivate "$main"
wait_until 5 "$main" active_window >/dev/null
click_client "$main" 330 135
check_until "unticked: the panel brought up brings the overlay up above the native window" "$cx $cy" overlay_at
expect click_native "unticked: a click on the grey then reaches the native window" \
  "$(through native $((cx + 24)) $((cy + 24)))" reached

end_report "under $session with a native and an X11 window"
