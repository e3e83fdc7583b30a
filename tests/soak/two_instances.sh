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
  local panel view
  panel=$(timeout 10 xdotool search --sync --all --onlyvisible --pid "$1" --name '^Trevasc \(v1\.0\)$' 2>/dev/null | head -n1)
  view=$(xdotool search --all --pid "$1" --name '^View$' 2>/dev/null | head -n1)
  echo "$panel $view"
}
# ends PID: waits until the copy has ended and checks its exit code.
ends() {
  wait_until 5 no holds kill -0 "$2"
  wait "$2"
  check "$1 ended with exit code 0" "$?" 0
  forget_pid "$2"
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
check_differs "two control panels" "$panel_b" "$panel_a"
check "two overlay windows" "$([ -n "$view_a" ] && [ -n "$view_b" ] && [ "$view_a" != "$view_b" ] && echo yes)" yes

# Both start centred on top of each other: the window manager moves B away (only its place).
move_window "$panel_b" 40 560
move_window "$panel_a" 40 20
# B's panel paints itself anew where A no longer covers it, and its last paint gives no sign.
sleep 0.3
before_b=$(picture "$panel_b")

# A: "Show mask window", a radius, "Stay on top".
click_client "$panel_a" 60 18
check_until "A's overlay is shown" IsViewable mapped "$view_a"
click_client "$panel_a" 505 109
check_until "A stays on top" yes has_state "$panel_a" _NET_WM_STATE_ABOVE
check "B's overlay stays hidden" "$(mapped "$view_b")" IsUnMapped
check "B does not stay on top" "$(has_state "$panel_b" _NET_WM_STATE_ABOVE)" no
check "B's control panel could be read" "$([ -n "$before_b" ] && echo yes)" yes
check "B's control panel is unchanged" "$(picture "$panel_b")" "$before_b"

# A ends ("&Exit"); B goes on and works on its own.
click_client "$panel_a" 622 109
ends A "$pid_a"
check "B still runs" "$(kill -0 "$pid_b" 2>/dev/null && echo yes)" yes
click_client "$panel_b" 60 18
check_until "B's overlay appears on B's own press" IsViewable mapped "$view_b"
click_client "$panel_b" 622 109
ends B "$pid_b"
end_report
