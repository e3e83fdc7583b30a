#!/usr/bin/env bash
# The Linux program on a scaled screen (Xvfb + openbox): Qt's scale factor, a per-screen factor
# of 1.5 and a 192 dpi setting. Nudges move the overlay by one screen pixel, grey stays
# see-through and click-through, and a drag by a line follows the pointer.
# Usage: scale.sh PATH/TO/Trevasc
set -u
program=${1:?usage: scale.sh PATH/TO/Trevasc}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"

require_x_tools
start_x 1600x1000 openbox
ground_window 1500x900

# run_case NAME SCALE ENV...: starts the program with the environment given, scaled by SCALE.
run_case() {
  local name=$1 scale=$2
  shift 2
  echo "# $name"
  local "$@"
  export "${@%%=*}"
  start_trevasc "$program"
  local mx my mw mh vx vy vw vh caption
  move_window "$main" 0 0
  # press_panel X Y: a click at a point of the panel given in its layout's pixels
  press_panel() {
    read -r mx my mw mh < <(window_geometry "$main")
    xdotool mousemove "$(awk -v a="$mx" -v b="$1" -v s="$scale" 'BEGIN{printf "%d", a + b * s}')" \
      "$(awk -v a="$my" -v b="$2" -v s="$scale" 'BEGIN{printf "%d", a + b * s}')" click 1
  }
  view=$(program_window '^View$')
  press_panel 60 18   # "Show mask window"
  wait_until 5 IsViewable mapped "$view"
  move_window "$view" 700 300
  read -r vx vy vw vh < <(window_geometry "$view")
  # The caption's height in layout pixels: the rest of the outer height beside image and border.
  caption=$(awk -v h="$vh" -v s="$scale" 'BEGIN{printf "%d", h / s - 8 - 246 + 0.5}')
  # at X Y: the screen pixel of the image's layout pixel (X, Y), taken at its middle
  at() {
    awk -v a="$vx" -v b="$vy" -v x="$1" -v y="$2" -v c="$caption" -v s="$scale" \
      'BEGIN{printf "%d %d", a + (4 + x + 0.5) * s, b + (4 + c + y + 0.5) * s}'
  }
  check_until "$name: centre pixel in the middle line colour" 0,0,255 pixel $(at 152 123)
  check "$name: grey is see-through" "$(pixel $(at 20 200))" "$ground"

  local bx by
  read -r bx by < <(client_pos "$view")
  press_panel 216 109   # "Right"
  check_until "$name: Right moves the overlay one screen pixel to the right" "$((bx + 1)) $by" client_pos "$view"
  press_panel 171 123   # "Down"
  check_until "$name: Down moves the overlay one screen pixel down" "$((bx + 1)) $((by + 1))" client_pos "$view"

  # A drag by line 2 follows the pointer; a nudge after it still moves one pixel one way.
  read -r vx vy vw vh < <(window_geometry "$view")
  drag $(at 250 123) 50 40
  check_until "$name: a drag by a line follows the pointer" "$((vx + 50)) $((vy + 40))" client_pos "$view"
  read -r bx by < <(client_pos "$view")
  press_panel 216 109   # "Right"
  check_until "$name: Right after a drag moves one screen pixel to the right only" "$((bx + 1)) $by" client_pos "$view"

  # Click-through: a grey pixel over "Stay on top" lets the click reach the check box.
  read -r mx my mw mh < <(window_geometry "$main")
  local tx ty
  tx=$(awk -v a="$mx" -v s="$scale" 'BEGIN{printf "%d", a + 473 * s}')
  ty=$(awk -v a="$my" -v s="$scale" 'BEGIN{printf "%d", a + 109 * s}')
  move_window "$view" $((tx - 40)) $((ty - 40 - caption * 2))
  xdotool mousemove "$tx" "$ty" click 1
  check_until "$name: a click on grey reaches the check box beneath" yes has_state "$main" _NET_WM_STATE_ABOVE

  stop_trevasc
}

run_case "QT_SCALE_FACTOR=2" 2 QT_SCALE_FACTOR=2
run_case "QT_SCREEN_SCALE_FACTORS=1.5" 1.5 QT_SCREEN_SCALE_FACTORS=1.5
echo 'Xft.dpi: 192' | xrdb -merge
run_case "Xft.dpi 192" 2 QT_ENABLE_HIGHDPI_SCALING=1
end_report
