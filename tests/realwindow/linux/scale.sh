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
ground=60,140,90
display -title ground -geometry +0+0 -size 1500x900 'xc:#3c8c5a' >/dev/null 2>&1 &
x_pids+=($!)
wait_for xdotool search --onlyvisible --name '^ground$'
wmctrl -i -r "$(xdotool search --onlyvisible --name '^ground$' | head -n1)" -b add,below


# run_case NAME SCALE ENV...: starts the program with the environment given, scaled by SCALE.
run_case() {
  local name=$1 scale=$2
  shift 2
  echo "# $name"
  env "$@" "$program" &
  local pid=$!
  x_pids+=($pid)
  local main view mx my mw mh vx vy vw vh caption
  main=$(timeout 10 xdotool search --sync --onlyvisible --name '^Trevasc \(v1\.0\)$' | head -n1)
  [ -n "$main" ] || { echo "FAIL: the control panel did not appear"; failures=$((failures + 1)); return; }
  xdotool windowmove "$main" 0 0
  sleep 0.5
  # press_panel X Y: a click at a point of the panel given in its layout's pixels
  press_panel() {
    read -r mx my mw mh < <(window_geometry "$main")
    xdotool mousemove "$(awk -v a="$mx" -v b="$1" -v s="$scale" 'BEGIN{printf "%d", a + b * s}')" \
      "$(awk -v a="$my" -v b="$2" -v s="$scale" 'BEGIN{printf "%d", a + b * s}')" click 1
  }
  press_panel 60 18   # "Show mask window"
  view=$(xdotool search --name '^View$' | head -n1)
  wait_for sh -c "xwininfo -id $view | grep -q IsViewable"
  sleep 0.5
  xdotool windowmove "$view" 700 300
  sleep 0.3
  read -r vx vy vw vh < <(window_geometry "$view")
  # The caption's height in layout pixels: the rest of the outer height beside image and border.
  caption=$(awk -v h="$vh" -v s="$scale" 'BEGIN{printf "%d", h / s - 8 - 246 + 0.5}')
  # at X Y: the screen pixel of the image's layout pixel (X, Y), taken at its middle
  at() {
    awk -v a="$vx" -v b="$vy" -v x="$1" -v y="$2" -v c="$caption" -v s="$scale" \
      'BEGIN{printf "%d %d", a + (4 + x + 0.5) * s, b + (4 + c + y + 0.5) * s}'
  }
  check "$name: centre pixel in the middle line colour" "$(pixel $(at 152 123))" 0,0,255
  check "$name: grey is see-through" "$(pixel $(at 20 200))" "$ground"

  local before bx by
  before=$(client_pos "$view")
  read -r bx by <<<"$before"
  press_panel 216 109   # "Right"
  wait_pos_change "$view" "$before"
  check "$name: Right moves the overlay one screen pixel to the right" "$(client_pos "$view")" "$((bx + 1)) $by"
  before=$(client_pos "$view")
  press_panel 171 123   # "Down"
  wait_pos_change "$view" "$before"
  check "$name: Down moves the overlay one screen pixel down" "$(client_pos "$view")" "$((bx + 1)) $((by + 1))"

  # A drag by line 2 follows the pointer; a nudge after it still moves one pixel one way.
  read -r vx vy vw vh < <(window_geometry "$view")
  local sx sy step
  read -r sx sy < <(at 250 123)
  xdotool mousemove "$sx" "$sy" mousedown 1
  sleep 0.05
  for step in $(seq 1 10); do
    xdotool mousemove $((sx + 5 * step)) $((sy + 4 * step))
    sleep 0.03
  done
  sleep 0.1
  xdotool mouseup 1
  sleep 0.3
  check "$name: a drag by a line follows the pointer" "$(client_pos "$view")" "$((vx + 50)) $((vy + 40))"
  before=$(client_pos "$view")
  read -r bx by <<<"$before"
  press_panel 216 109   # "Right"
  wait_pos_change "$view" "$before"
  check "$name: Right after a drag moves one screen pixel to the right only" "$(client_pos "$view")" "$((bx + 1)) $by"

  # Click-through: a grey pixel over "Stay on top" lets the click reach the check box.
  read -r mx my mw mh < <(window_geometry "$main")
  local tx ty
  tx=$(awk -v a="$mx" -v s="$scale" 'BEGIN{printf "%d", a + 473 * s}')
  ty=$(awk -v a="$my" -v s="$scale" 'BEGIN{printf "%d", a + 109 * s}')
  xdotool windowmove "$view" $((tx - 40)) $((ty - 40 - caption * 2))
  sleep 0.3
  xdotool mousemove "$tx" "$ty" click 1
  wait_for sh -c "xprop -id $main _NET_WM_STATE | grep -q ABOVE"
  check "$name: a click on grey reaches the check box beneath" \
    "$(xprop -id "$main" _NET_WM_STATE | grep -q ABOVE && echo yes || echo no)" yes

  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  sleep 0.3
}

run_case "QT_SCALE_FACTOR=2" 2 QT_SCALE_FACTOR=2
run_case "QT_SCREEN_SCALE_FACTORS=1.5" 1.5 QT_SCREEN_SCALE_FACTORS=1.5
echo 'Xft.dpi: 192' | xrdb -merge
run_case "Xft.dpi 192" 2 QT_ENABLE_HIGHDPI_SCALING=1

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
