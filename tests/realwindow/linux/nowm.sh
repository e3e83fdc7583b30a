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
ground_window 1280x800

start_trevasc "$program"
check "no window manager runs" "$(wm_running)" no
move_window "$main" 0 0
view=$(program_window '^View$')
click_client "$main" 60 18   # "Show mask window"
wait_until 5 IsViewable mapped "$view"
read -r vx vy vw vh < <(window_geometry "$view")
caption=$((vh - 8 - 246))
check_until "the overlay shows its lines" 0,0,255 pixel $((vx + 4 + 152)) $((vy + 4 + caption + 123))

check_drags "$view" "$caption"
# A short click on the caption leaves no move behind.
read -r vx vy vw vh < <(window_geometry "$view")
xdotool mousemove $((vx + 40)) $((vy + 4 + caption / 2)) click 1
# A move that stuck shows only when the pointer moves on: nothing to wait for but the pointer.
sleep 0.1
xdotool mousemove_relative 50 37
sleep 0.3
check "a short click on the caption does not start a move" "$(window_geometry "$view")" "$vx $vy $vw $vh"

# The corners size the overlay, and the scene is re-centred.
drag $((vx + vw - 2)) $((vy + vh - 2)) 20 30
check_until "the bottom right corner sizes the overlay" "$vx $vy $((vw + 20)) $((vh + 30))" window_geometry "$view"
check_until "the scene is re-centred after sizing" 0,0,255 pixel $((vx + 4 + 162)) $((vy + 4 + caption + 138))
read -r vx vy vw vh < <(window_geometry "$view")
drag $((vx + 1)) $((vy + 1)) -30 -20
check_until "the top left corner sizes the overlay, the opposite corner stays" \
  "$((vx - 30)) $((vy - 20)) $((vw + 30)) $((vh + 20))" window_geometry "$view"
check_smallest_size "$view" "$main" "$caption"

press_alt_e "$main" $pid
check "Alt+E ends the program with exit code 0" "$exit_code" 0
end_report "without a window manager"
