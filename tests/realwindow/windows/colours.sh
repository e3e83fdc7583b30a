#!/usr/bin/env bash
# The Windows program in a dark set of system colours (HKCU\Control Panel\Colors, Wine's own
# theme off so that the controls are drawn in them): the panel's face, its labels, buttons, check
# box, lists and the colour dialog take the registry's colours, and every text reads. Runs in a
# copy of the test prefix, so that the other tests keep their colours.
# Usage: colours.sh WINE PATH/TO/Trevasc.exe   (WINEPREFIX: the test prefix)
set -u
wine=${1:?usage: colours.sh WINE Trevasc.exe}
program=${2:?usage: colours.sh WINE Trevasc.exe}

source "$(dirname "$0")/display.sh"
source "$(dirname "$0")/../contrast.sh"
require_tools xdotool xwininfo import convert Xvfb openbox

pids=()
use_prefix_copy
face="48,48,48" text="232,232,232" window="30,30,30"
set_colour() { "$wine" reg add 'HKCU\Control Panel\Colors' /v "$1" /t REG_SZ /d "$2" /f >/dev/null 2>&1; }
# Wine's theme would draw the controls in its own colours and write its colours over these.
"$wine" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' /v ThemeActive /t REG_SZ /d 0 /f \
  >/dev/null 2>&1
wineserver -w
for entry in "ButtonFace:$face" "Menu:$face" "WindowText:$text" "ButtonText:$text" "MenuText:$text" \
  "Window:$window" "GrayText:150,150,150" "ButtonHilight:88,88,88" "ButtonLight:64,64,64" \
  "ButtonShadow:24,24,24" "ButtonDkShadow:10,10,10" "Hilight:90,160,230" "HilightText:0,0,0" \
  "Scrollbar:40,40,40" "ActiveTitle:40,70,110" "GradientActiveTitle:40,70,110" "TitleText:232,232,232" \
  "InactiveTitle:70,70,70" "GradientInactiveTitle:70,70,70" "InactiveTitleText:190,190,190"; do
  set_colour "${entry%%:*}" "$(tr ',' ' ' <<<"${entry#*:}")"
done
wineserver -w

start_display
screen=$work/screen.png

start_program 30
read -r mx my _ _ < <(window_geometry "$main")
click_at $((mx + 60)) $((my + 18))  # Show mask window
# The overlay out of the panel's way.
view=$(xdotool search --name '^View$' | head -n1)
wait_until 5 IsViewable mapped "${view:-0}" || fail "the overlay did not show"
move_window "${view:-0}" 700 600
# The panel's face, once painted in the registry's colours.
panel_face() { shot "$screen" && at_pixel $((mx + 3)) $((my + 140)); }
wait_until 5 "$face" panel_face
shot "$screen" || fail "no screenshot"

check "the panel's face is the registry's button face" "$(at_pixel $((mx + 3)) $((my + 140)))" "$face"
check "a label lies on the face" "$(background $((mx + 119)) $((my + 12)) 111 13)" "$face"
check "a label's text is the registry's window text" \
  "$(count_colour $((mx + 119)) $((my + 12)) 111 13 "$text" | awk '{ print ($1 > 10) }')" 1
check_ratio "a label reads" "$(ratio $((mx + 119)) $((my + 12)) 111 13)" 4.5
check "a button lies in the face" "$(background $((mx + 10)) $((my + 10)) 101 17)" "$face"
check_ratio "a button's caption reads" "$(ratio $((mx + 10)) $((my + 10)) 101 17)" 4.5
check "the check box's caption lies on the face" "$(background $((mx + 484)) $((my + 101)) 60 17)" "$face"
check_ratio "the check box's caption reads" "$(ratio $((mx + 484)) $((my + 101)) 60 17)" 4.5
check "a list's field is the registry's window colour" "$(background $((mx + 374)) $((my + 11)) 34 16)" "$window"
check_ratio "a list's text reads" "$(ratio $((mx + 374)) $((my + 11)) 34 16)" 4.5

# The colour dialog of the line colour.
click_at $((mx + 641)) $((my + 58))
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^Color$' | head -n1)
[ -n "$dialog" ] && wait_until 5 yes framed "$dialog" || fail "the colour dialog did not open"
read -r dx dy dw dh < <(window_geometry "${dialog:-0}")
dialog_face() { shot "$screen" && background "${dx:-0}" $((${dy:-0} + ${dh:-0} - 30)) 80 25; }
check_until "the colour dialog's face is the registry's button face" "$face" dialog_face
xdotool key Escape
end_report
