#!/usr/bin/env bash
# The Linux program built for another processor (arm64, the Raspberry Pi), run under its emulator
# (TREVASC_EMULATOR) on Xvfb with openbox: the control panel and the overlay look exactly as the
# build machine's program shows them, the lines and the see-through grey are in their places, a
# drag and the nudges move the overlay exactly, and Alt+E ends it with exit code 0.
# Usage: TREVASC_EMULATOR=qemu-... emulated.sh PATH/TO/Trevasc PATH/TO/build-machine/Trevasc
set -u
program=${1:?usage: emulated.sh PATH/TO/Trevasc PATH/TO/build-machine/Trevasc}
reference=${2:?usage: emulated.sh PATH/TO/Trevasc PATH/TO/build-machine/Trevasc}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"
require_x_tools
require_tools readelf compare

[ -n "${TREVASC_EMULATOR:-}" ] || { echo "FAIL: TREVASC_EMULATOR names no emulator"; exit 1; }
[ -x "$reference" ] ||
  { echo "FAIL: no build machine's program at $reference (build the linux preset first)"; exit 1; }
machine() { readelf -h "$1" | sed -n 's/^ *Machine: *//p'; }
check "the program is built for another processor than the build machine's" \
  "$(machine "$program") $([ "$(machine "$program")" != "$(machine "$reference")" ] && echo differs)" \
  "AArch64 differs"

start_x 1280x800 openbox
ground_window 1200x700
shots=$(mktemp -d)
trap 'stop_x; rm -rf "$shots"' EXIT

# show_overlay PROGRAM: starts it, puts its panel at the top left (only the ground window below
# the overlay) and presses "Show mask window"; sets $view, $vx $vy $vw $vh and $caption.
show_overlay() {
  start_trevasc "$1" 20
  move_window "$main" 0 0
  view=$(program_window '^View$')
  click_client "$main" 60 18
  wait_until 20 shown shown "$view" || fail "the overlay did not show"
  read -r vx vy vw vh < <(window_geometry "$view")
  caption=$((vh - 8 - 246))
  # Drawn once its focus line is on the screen (the emulated program is slow to paint).
  wait_until 20 0,0,255 pixel $((vx + 4 + 152)) $((vy + 4 + caption + 123))
}

# The build machine's program first, on the same screen: the emulated one must show the same.
TREVASC_EMULATOR= show_overlay "$reference"
shot "$shots/reference.png"
press_alt_e "$main" $pid
check "Alt+E ends the build machine's program with exit code 0" "$exit_code" 0

show_overlay "$program"
shot "$shots/emulated.png"
check "the screen shows what the build machine's program shows, pixel for pixel" \
  "$(compare -metric AE "$shots/reference.png" "$shots/emulated.png" null: 2>&1)" 0
cx=$((vx + 4)) cy=$((vy + 4 + caption))   # the image's top left on the screen
check "centre pixel in the middle line colour" "$(pixel $((cx + 152)) $((cy + 123)))" 0,0,255
check "line 1 at 45 degrees in the line colour" "$(pixel $((cx + 200)) $((cy + 171)))" 255,0,0
check "line 2 at 0 degrees in the line colour" "$(pixel $((cx + 300)) $((cy + 123)))" 255,0,0
check "grey shows what lies beneath" "$(pixel $((cx + 20)) $((cy + 200)))" "$ground"

read -r bx by < <(client_pos "$view")
click_client "$main" 216 109   # "Right"
check_until "Right moves the overlay one pixel" "$((bx + 1)) $by" client_pos "$view"
click_client "$main" 171 123   # "Down"
check_until "Down moves the overlay one pixel" "$((bx + 1)) $((by + 1))" client_pos "$view"
check_drags "$view" "$caption"

press_alt_e "$main" $pid
check "Alt+E ends the emulated program with exit code 0" "$exit_code" 0

end_report
