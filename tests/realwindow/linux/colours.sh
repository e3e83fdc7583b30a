#!/usr/bin/env bash
# The desktop's colour scheme on real windows (Xvfb + openbox, a private session bus): without a
# portal the classic light panel; with a stand-in XDG desktop portal that says dark, a dark panel
# whose every text reads; a change to light while the program runs; an older portal that answers
# Read alone; a dark platform theme without a portal; a portal slow to answer, whose late answer
# still turns the panel dark. In each, both states of the overlay's caption read at 4.5:1, and the
# key grey and the line colours stay as they are.
# Usage: colours.sh PATH/TO/Trevasc PATH/TO/fake_portal
set -u
program=${1:?usage: colours.sh Trevasc fake_portal}
portal=${2:?usage: colours.sh Trevasc fake_portal}
source "$(dirname "$0")/xsession.sh"
source "$(dirname "$0")/../contrast.sh"
require_x_tools
start_x 1000x700

bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || { echo "FAIL: no session bus"; exit 1; }
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 <<<"$bus")
x_bus_pid=$(sed -n 2p <<<"$bus")
screen=$x_tmp/screen.png

portal_pid=""
stop_portal() {
  [ -n "$portal_pid" ] && { exec 5>&-; kill "$portal_pid" 2>/dev/null; wait "$portal_pid" 2>/dev/null; }
  portal_pid=""
}
# start_portal [--old] SCHEME: the stand-in portal; `say SCHEME` changes its answer later.
start_portal() {
  rm -f "$x_tmp/portal.in"
  mkfifo "$x_tmp/portal.in"
  "$portal" "$@" <"$x_tmp/portal.in" >"$x_tmp/portal.out" 2>&1 &
  portal_pid=$!
  exec 5>"$x_tmp/portal.in"
  wait_until 5 yes holds grep -q ready "$x_tmp/portal.out" || { echo "FAIL: the stand-in portal did not start"; exit 1; }
}
# say SCHEME FACE: the portal's new answer; waits until the panel's face shows it.
say() {
  echo "$1" >&5
  wait_until 5 "$2" panel_face
}
panel_face() { pixel $((px + 3)) $((py + 140)); }

# start_program: the program with its control panel at 10,40; sets main, px, py.
start_program() {
  start_trevasc "$program"
  move_window "$main" 10 40
  read -r px py _ _ < <(window_geometry "$main")
}
show_overlay() {
  click_client "$main" 60 18
  view=$(timeout 10 xdotool search --sync --all --onlyvisible --pid "$pid" --name '^View$' | head -n1)
  move_window "$view" 300 300
  read -r vx vy vw vh < <(window_geometry "$view")
  wait_until 5 0,0,255 pixel $((vx + 4 + 152)) $((vy + vh - 4 - 123))
}

# check_panel NAME FACE: the panel's face, and each kind of text on it reads at 4.5:1.
check_panel() {
  local name=$1 face=$2
  shot "$screen" || fail "$name: no screenshot"
  check "$name: the panel's face" "$(at_pixel $((px + 3)) $((py + 140)))" "$face"
  check "$name: a label lies on the face" "$(background $((px + 119)) $((py + 12)) 111 13)" "$face"
  check_ratio "$name: a label reads" "$(ratio $((px + 119)) $((py + 12)) 111 13)" 4.5
  check_ratio "$name: a button's caption reads" "$(ratio $((px + 12)) $((py + 12)) 97 13)" 4.5
  check_ratio "$name: the check box's caption reads" "$(ratio $((px + 484)) $((py + 101)) 60 17)" 4.5
  check_ratio "$name: a list's text reads" "$(ratio $((px + 374)) $((py + 11)) 34 16)" 4.5
}
# caption_differs_from R,G,B: "yes" once the overlay's caption shows another colour.
caption_differs_from() {
  local colour
  colour=$(shot "$screen" && background $((vx + 4)) $((vy + 4)) $((vw - 8)) 18)
  [ -n "$colour" ] && [ "$colour" != "$1" ] && echo yes || echo no
}
# check_caption NAME: the overlay's caption, active and then inactive: title and close box read
# at 4.5:1 on it, the two states differ, the key grey is still see-through (the white root shows)
# and the centre of the drawing keeps the middle line's blue.
check_caption() {
  local name=$1 caption_h=18 state bars=()
  xdotool mousemove $((vx + 60)) $((vy + 12)) click 1
  wait_until 5 "$view" active_window
  # The active caption's colours are what is measured here, so there is no value to wait for: the
  # program gets a moment to paint them after the news of the focus.
  sleep 0.3
  for state in active inactive; do
    if [ $state = inactive ]; then
      xdotool mousemove $((px + 300)) $((py + 60)) click 1
      wait_until 5 "$main" active_window
      # The caption's new colours follow the window manager's news of the focus, which nothing
      # announces: wait until the caption's colour is no longer the active one.
      wait_until 5 yes caption_differs_from "${bars[0]}"
    fi
    shot "$screen" || fail "$name: no screenshot"
    local bar
    bar=$(background $((vx + 4)) $((vy + 4)) $((vw - 8)) $caption_h)
    bars+=("$bar")
    check_differs "$name: the $state caption is not the key grey" "$bar" 128,128,128
    check_ratio "$name: the $state caption's title reads" "$(ratio $((vx + 6)) $((vy + 4)) 40 $caption_h)" 4.5
    check_ratio "$name: the $state caption's close box reads" \
      "$(ratio $((vx + vw - 4 - caption_h)) $((vy + 4)) $caption_h $caption_h)" 4.5
  done
  check_differs "$name: active and inactive captions differ" "${bars[1]}" "${bars[0]}"
  check "$name: the key grey is see-through" "$(at_pixel $((vx + 20)) $((vy + vh - 20)))" 255,255,255
  check "$name: the lines keep their colours" \
    "$(count_colour $((vx + 4)) $((vy + 30)) $((vw - 8)) $((vh - 34)) 255,0,0 | awk '{ print ($1 > 100) }')$(
      count_colour $((vx + 4)) $((vy + 30)) $((vw - 8)) $((vh - 34)) 0,0,255 | awk '{ print ($1 > 100) }')" 11
}

# 1. A session bus without a portal: today's light look.
start_program
show_overlay
check_panel "no portal" 240,240,240
check_caption "no portal"
stop_trevasc

# 2. A portal that prefers dark: every colour dark and readable; disabled texts grey but legible,
# the colour dialog dark too; then light while the program runs.
start_portal dark
start_program
wait_until 5 48,48,48 panel_face
shot "$screen" || fail "dark: no screenshot"
disabled=$(ratio $((px + 154)) $((py + 90)) 35 15)
show_overlay
check_panel "dark" 48,48,48
check_ratio "dark: a disabled button's caption is legible" "$disabled" 3
check "dark: a disabled caption is greyer than an enabled one" \
  "$(at_least "$(ratio $((px + 154)) $((py + 90)) 35 15)" "$(awk -v d="$disabled" 'BEGIN { print d + 2 }')")" yes
check_caption "dark"
# The keyboard's focus mark on a scroll bar (Shift+Tab from "Show mask window").
xdotool windowactivate --sync "$main" 2>/dev/null
xdotool key shift+Tab
focus_mark_shows() { at_least "$(contrast "$(pixel $((px + 96)) $((py + 47)))" 48,48,48)" 3; }
wait_until 5 yes focus_mark_shows
shot "$screen" || fail "dark: no screenshot"
check_ratio "dark: the scroll bar's focus mark shows on the face" \
  "$(contrast "$(at_pixel $((px + 96)) $((py + 47)))" 48,48,48)" 3
# The colour dialog of the line colour.
xdotool mousemove $((px + 640)) $((py + 58)) click 1
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^Select Color$' | head -n1)
[ -n "$dialog" ] && wait_until 5 yes framed "$dialog" || fail "dark: the colour dialog did not open"
read -r dx dy dw dh < <(window_geometry "${dialog:-0}")
dialog_face() { shot "$screen" && background "${dx:-0}" $((${dy:-0} + ${dh:-0} - 40)) 60 30; }
check_until "dark: the colour dialog's face" 48,48,48 dialog_face
xdotool key Escape
wait_until 5 no holds xdotool search --onlyvisible --name '^Select Color$'
say light 240,240,240
check_panel "dark, then light" 240,240,240
check_caption "dark, then light"
stop_trevasc
stop_portal

# 3. A portal from before ReadOne.
start_portal --old dark
start_program
check_until "older portal, dark: the panel's face" 48,48,48 panel_face
stop_trevasc
stop_portal

# 4. No portal, and Qt's platform theme paints dark (KDE's, from a dark colour scheme).
mkdir -p "$x_tmp/config"
for group in Window Button View Selection; do
  printf '[Colors:%s]\nBackgroundNormal=42,46,50\nForegroundNormal=252,252,252\n' $group
done >"$x_tmp/config/kdeglobals"
XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 KDE_FULL_SESSION=true XDG_CONFIG_HOME=$x_tmp/config start_program
check_until "no portal, a dark platform theme: the panel's face" 48,48,48 panel_face
stop_trevasc

# 5. A portal slow to answer (a desktop still starting): the start does not wait for its late
# answer; the panel shows in the theme's light colours and turns dark when that answer comes.
start_portal --delay 6000 dark
start_program
check "slow portal: the panel shows light before the answer" "$(panel_face)" 240,240,240
wait_limit=15 check_until "slow portal: the panel turns dark when the answer comes" 48,48,48 panel_face
stop_trevasc
stop_portal
end_report
