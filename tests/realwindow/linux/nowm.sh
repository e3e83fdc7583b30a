#!/usr/bin/env bash
# The Linux program on an X server without a window manager (a bare session, a kiosk): the
# overlay follows the pointer itself when dragged by its caption or a line, and sizes by its
# border down to its smallest size.
# Usage: nowm.sh PATH/TO/Trevasc
set -u
program=${1:?usage: nowm.sh PATH/TO/Trevasc}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"

require_x_tools
start_x 1280x800 none
ground=60,140,90
display -title ground -geometry +0+0 -size 1280x800 'xc:#3c8c5a' >/dev/null 2>&1 &
x_pids+=($!)
wait_for xdotool search --onlyvisible --name '^ground$'

start_trevasc "$program"
check "no window manager runs" "$(xprop -root _NET_SUPPORTING_WM_CHECK | grep -c 'window id')" 0
xdotool windowmove "$main" 0 0
sleep 0.3
click_client "$main" 60 18   # "Show mask window"
view=$(xdotool search --name '^View$' | head -n1)
wait_for sh -c "xwininfo -id $view | grep -q IsViewable"
sleep 0.5
read -r vx vy vw vh < <(window_geometry "$view")
caption=$((vh - 8 - 246))
check "the overlay shows its lines" "$(pixel $((vx + 4 + 152)) $((vy + 4 + caption + 123)))" 0,0,255

# Drags by a line (line 2, right of the centre) and by the caption follow the pointer exactly.
drag $((vx + 4 + 250)) $((vy + 4 + caption + 123)) 50 40
check "dragging a line moves the overlay with the pointer" "$(window_geometry "$view")" "$((vx + 50)) $((vy + 40)) $vw $vh"
read -r vx vy vw vh < <(window_geometry "$view")
drag $((vx + 40)) $((vy + 4 + caption / 2)) -60 30
check "dragging the caption moves the overlay with the pointer" "$(window_geometry "$view")" "$((vx - 60)) $((vy + 30)) $vw $vh"
# A short click on the caption leaves no move behind.
read -r vx vy vw vh < <(window_geometry "$view")
xdotool mousemove $((vx + 40)) $((vy + 4 + caption / 2)) click 1
sleep 0.1
xdotool mousemove_relative 50 37
sleep 0.3
check "a short click on the caption does not start a move" "$(window_geometry "$view")" "$vx $vy $vw $vh"

# The corners size the overlay, and the scene is re-centred.
drag $((vx + vw - 2)) $((vy + vh - 2)) 20 30
check "the bottom right corner sizes the overlay" "$(window_geometry "$view")" "$vx $vy $((vw + 20)) $((vh + 30))"
check "the scene is re-centred after sizing" "$(pixel $((vx + 4 + 162)) $((vy + 4 + caption + 138)))" 0,0,255
read -r vx vy vw vh < <(window_geometry "$view")
drag $((vx + 1)) $((vy + 1)) -30 -20
check "the top left corner sizes the overlay, the opposite corner stays" "$(window_geometry "$view")" \
  "$((vx - 30)) $((vy - 20)) $((vw + 30)) $((vh + 20))"
check_smallest_size "$view" "$main" "$caption"

press_alt_e "$main" $pid
check "Alt+E ends the program with exit code 0" "$exit_code" 0
if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed without a window manager"
  exit 1
fi
echo "all checks passed without a window manager"
