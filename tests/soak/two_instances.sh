#!/usr/bin/env bash
# Two copies of the program on one X display (Xvfb + openbox): acting on one leaves the other
# exactly as it was, and each ends on its own.
# Usage: two_instances.sh PATH/TO/Trevasc
set -u
program=${1:?usage: two_instances.sh PATH/TO/Trevasc}
source "$(cd "$(dirname "$0")/../realwindow/linux" && pwd)/xsession.sh"

require_x_tools
start_x 1280x800

# windows_of PID: prints "PANEL VIEW" (X window ids) of that copy once its control panel shows.
windows_of() {
  local panel view i
  for i in $(seq 200); do
    panel=$(xdotool search --all --onlyvisible --pid "$1" --name '^Trevasc \(v1\.0\)$' 2>/dev/null | head -n1)
    [ -n "$panel" ] && break
    sleep 0.05
  done
  view=$(xdotool search --all --pid "$1" --name '^View$' 2>/dev/null | head -n1)
  echo "$panel $view"
}
mapped() { xwininfo -id "$1" | awk '/Map State/{print $3}'; }
has_above() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE && echo yes || echo no; }
click_client() {  # click_client WINDOW X Y
  local x y w h
  read -r x y w h < <(window_geometry "$1")
  xdotool mousemove $((x + $2)) $((y + $3)) click 1
}
# A picture of a window's client area, to compare before and after.
picture() {
  local x y w h
  read -r x y w h < <(window_geometry "$1")
  import -window root -crop "${w}x${h}+${x}+${y}" -depth 8 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}

"$program" >/dev/null 2>&1 &
pid_a=$!
x_pids+=("$pid_a")
read -r panel_a view_a < <(windows_of "$pid_a")
"$program" >/dev/null 2>&1 &
pid_b=$!
x_pids+=("$pid_b")
read -r panel_b view_b < <(windows_of "$pid_b")
[ -n "$panel_a" ] && [ -n "$panel_b" ] || { echo "FAIL: a control panel did not appear"; exit 1; }
check "two control panels" "$([ "$panel_a" != "$panel_b" ] && echo yes)" yes
check "two overlay windows" "$([ -n "$view_a" ] && [ -n "$view_b" ] && [ "$view_a" != "$view_b" ] && echo yes)" yes

# Both start centred on top of each other: the window manager moves B away (only its place).
xdotool windowmove --sync "$panel_b" 40 560
xdotool windowmove --sync "$panel_a" 40 20
sleep 0.3
before_b=$(picture "$panel_b")

# A: "Show mask window", a radius, "Stay on top".
click_client "$panel_a" 60 18
wait_for sh -c "xwininfo -id $view_a | grep -q IsViewable" || echo "FAIL: A's overlay did not appear"
click_client "$panel_a" 505 109
wait_for sh -c "xprop -id $panel_a _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE"
sleep 0.3
check "A's overlay is shown" "$(mapped "$view_a")" IsViewable
check "A stays on top" "$(has_above "$panel_a")" yes
check "B's overlay stays hidden" "$(mapped "$view_b")" IsUnMapped
check "B does not stay on top" "$(has_above "$panel_b")" no
check "B's control panel is unchanged" "$(picture "$panel_b")" "$before_b"

# A ends ("&Exit"); B goes on and works on its own.
click_client "$panel_a" 622 109
for i in $(seq 100); do kill -0 "$pid_a" 2>/dev/null || break; sleep 0.05; done
wait "$pid_a"
check "A ended with exit code 0" "$?" 0
check "B still runs" "$(kill -0 "$pid_b" 2>/dev/null && echo yes)" yes
click_client "$panel_b" 60 18
wait_for sh -c "xwininfo -id $view_b | grep -q IsViewable"
check "B's overlay appears on B's own press" "$(mapped "$view_b")" IsViewable
click_client "$panel_b" 622 109
for i in $(seq 100); do kill -0 "$pid_b" 2>/dev/null || break; sleep 0.05; done
wait "$pid_b"
check "B ended with exit code 0" "$?" 0

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
