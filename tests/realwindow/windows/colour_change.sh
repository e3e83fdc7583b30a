#!/usr/bin/env bash
# The Windows program follows the system colours while it runs: a dark set is set as a person
# picking another colour scheme does, and the panel's face, labels, buttons, check box and lists
# turn dark without a restart; the old set put back, the panel looks exactly as before. The
# overlay's picture (lines over the see-through grey) stays as it is throughout. Runs in a copy of
# the test prefix, so that the other tests keep their colours.
# Usage: colour_change.sh WINE PATH/TO/colour_change_program.exe   (WINEPREFIX: the test prefix)
# The program is Trevasc that sets the colours of each line on its input ("NAME=R,G,B ...") and
# answers with the colours replaced (colour_change_input.cpp says why from inside).
set -u
[ $# -eq 2 ] || { echo "usage: colour_change.sh WINE colour_change_program.exe"; exit 2; }
wine=$1 program=$2

source "$(dirname "$0")/display.sh"
source "$(dirname "$0")/../contrast.sh"
require_tools xdotool xwininfo import convert Xvfb openbox md5sum

pids=()
use_prefix_copy
on_first_failure() { cp "$screen" "${TMPDIR:-/tmp}/colour_change-failure.png" 2>/dev/null; }

# WMQUIRK(wine): with Wine's own theme on, the controls are drawn in the theme's colours whatever
# the system colours say; a person's scheme shows only with the theme off.
"$wine" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' /v ThemeActive /t REG_SZ /d 0 /f \
  >/dev/null 2>&1
wineserver -w

face="48,48,48" text="232,232,232" window="30,30,30"
dark=("ButtonFace=$face" "ButtonText=$text" "WindowText=$text" "Window=$window" "GrayText=150,150,150"
  "ButtonHilight=88,88,88" "ButtonLight=64,64,64" "ButtonShadow=24,24,24" "ButtonDkShadow=10,10,10"
  "Hilight=90,160,230" "HilightText=0,0,0" "Scrollbar=40,40,40")

start_display -br
screen=$work/screen.png
# crop_sum X Y W H: a fingerprint of a region of the last screenshot (empty when there is none).
crop_sum() { [ -s "$screen" ] && convert "$screen" -crop "$3x$4+$1+$2" -depth 8 rgb:- | md5sum | cut -d' ' -f1; }
# Each reads a new screenshot, so that wait_until sees the screen change.
face_now() { shot "$screen" && at_pixel $((mx + 3)) $((my + 140)); }
list_field_now() { shot "$screen" && background $((mx + 374)) $((my + 11)) 34 16; }
panel_now() { shot "$screen" && crop_sum "$mx" "$my" "$mw" "$mh"; }

coproc program_io { "$wine" "$program" 2>/dev/null; }
pids+=("$program_io_PID")
main=$(timeout 30 xdotool search --sync --onlyvisible --name '^Trevasc \(v1\.0\)$' | head -n1)
[ -n "$main" ] || { echo "FAIL: the control panel did not appear"; exit 1; }
# set_colours NAME=R,G,B...: sets them in the running program; prints the colours replaced.
set_colours() {
  local reply=
  echo "$*" >&"${program_io[1]}"
  read -r -t 20 reply <&"${program_io[0]}"
  echo "${reply%$'\r'}"
}
wait_until 5 yes framed "$main" || { echo "FAIL: the window manager did not frame the control panel"; exit 1; }
read -r mx my mw mh < <(window_geometry "$main")
click_at $((mx + 60)) $((my + 18))  # Show mask window
view=$(timeout 10 xdotool search --sync --onlyvisible --name '^View$' | head -n1)
[ -n "$view" ] || { echo "FAIL: the overlay did not show"; exit 1; }
move_window "$view" 700 600
# The overlay's client area: 305 x 246 at the bottom centre of its X window, below the caption
# and inside the border that Wine draws itself (a layered tool window) in the system colours.
read -r vx vy vw vh < <(window_geometry "$view")
vx=$((vx + (vw - 305) / 2)) vy=$((vy + vh - 246 - (vw - 305) / 2)) vw=305 vh=246
xdotool mousemove 5 1000  # the pointer off both windows: no hover state
# The overlay drawn (its focus line at the centre) and the panel's face read once steady.
shot "$screen" || fail "no screenshot"
overlay_centre() { shot "$screen" && at_pixel $((vx + 152)) $((vy + 123)); }
wait_until 5 0,0,255 overlay_centre
light_face=$(face_now)
panel_before=$(panel_now)
[ -n "$panel_before" ] || fail "the control panel could not be read"
overlay_before=$(crop_sum "$vx" "$vy" "$vw" "$vh")
check "the overlay shows its lines" "$(count_colour "$vx" "$vy" "$vw" "$vh" 255,0,0 | awk '{ print ($1 > 50) }')" 1

# The dark set, while the program runs.
old=$(set_colours "${dark[@]}")
check "the panel's face was the system's button face" "$(tr ' ' '\n' <<<"$old" | sed -n 's/^ButtonFace=//p')" \
  "$light_face"
wait_limit=10
wait_until $wait_limit "$face" face_now
wait_until $wait_limit "$window" list_field_now
check "the panel's face turns to the new button face" "$(face_now)" "$face"
check "a label lies on the new face" "$(background $((mx + 119)) $((my + 12)) 111 13)" "$face"
check "a label's text takes the new window text" \
  "$(count_colour $((mx + 119)) $((my + 12)) 111 13 "$text" | awk '{ print ($1 > 10) }')" 1
check "a button takes the new face" "$(background $((mx + 10)) $((my + 10)) 101 17)" "$face"
check_ratio "a button's caption reads" "$(ratio $((mx + 10)) $((my + 10)) 101 17)" 4.5
check "the check box's caption lies on the new face" "$(background $((mx + 484)) $((my + 101)) 60 17)" "$face"
check_ratio "the check box's caption reads" "$(ratio $((mx + 484)) $((my + 101)) 60 17)" 4.5
check "a list's field takes the new window colour" "$(list_field_now)" "$window"
check_ratio "a list's text reads" "$(ratio $((mx + 374)) $((my + 11)) 34 16)" 4.5
check "the overlay's lines and see-through grey stay as they were" "$(crop_sum "$vx" "$vy" "$vw" "$vh")" \
  "$overlay_before"
cp "$screen" "${TMPDIR:-/tmp}/colour_change-dark.png" 2>/dev/null

# The old set back.
check "the old colours came back as the program read them" "$(set_colours "$old")" "${dark[*]}"
wait_until $wait_limit "$panel_before" panel_now
check "the panel looks as before the change" "$(panel_now)" "$panel_before"
check "the overlay still looks as before" "$(crop_sum "$vx" "$vy" "$vw" "$vh")" "$overlay_before"

end_report "(colour change)"
