#!/usr/bin/env bash
# Started where it cannot show its windows (no DISPLAY, a display with nothing there, a display
# that refuses the connection, a display without the SHAPE extension, a Qt platform that is
# misspelt, unknown or cannot start), the program ends with a one-line report on stderr and exit
# code 1, never with Qt's abort. On a sound display it starts, also when QT_QPA_PLATFORM names a
# Wayland platform (it asks for X11 then); the platforms of the tests start without a display.
# Usage: no_display.sh PATH/TO/Trevasc PATH/TO/x_server_without_shape
set -u
program=${1:?usage: no_display.sh PROGRAM X_SERVER_WITHOUT_SHAPE}
shapeless_server=${2:?usage: no_display.sh PROGRAM X_SERVER_WITHOUT_SHAPE}
source "$(dirname "$0")/../report.sh"
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
require_tools xauth xwininfo

tmp=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$tmp"
}
trap cleanup EXIT

# expect_report NAME PATTERN [VAR=VALUE...]: the program, with only these display settings,
# ends at once with exit code 1 and one line on stderr, which matches PATTERN.
expect_report() {
  local name=$1 pattern=$2 rc
  shift 2
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XAUTHORITY "$@" \
    timeout 20 "$program" >/dev/null 2>"$tmp/err"
  rc=$?
  if [ "$rc" -ne 1 ]; then
    fail "$name: exit code $rc, expected 1"; sed 's/^/    /' "$tmp/err"; return
  fi
  if ! grep -Eq "^Trevasc: $pattern\$" "$tmp/err" || [ "$(wc -l <"$tmp/err")" -ne 1 ]; then
    fail "$name: not one line matching '$pattern'"; sed 's/^/    /' "$tmp/err"; return
  fi
  echo "ok   - $name: $(head -n1 "$tmp/err")"
}

# panel_on DISPLAY PID: "shown" when the control panel is on the display, "ended" when the
# program has ended, else "starting".
panel_on() {
  if xwininfo -display "$1" -root -tree 2>/dev/null | grep -q '"Trevasc (v1.0)"'; then echo shown
  elif kill -0 "$2" 2>/dev/null; then echo starting
  else echo ended
  fi
}

# expect_start NAME [VAR=VALUE...]: the program, with only these display settings, starts and
# runs (on an X display: shows its control panel there); then it is stopped.
expect_start() {
  local name=$1 pid shown=""
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XAUTHORITY "$@" "$program" >/dev/null 2>"$tmp/err" &
  pid=$!
  pids+=("$pid")
  local display
  display=$(env "$@" sh -c 'echo "${DISPLAY:-}"')
  if [ -n "$display" ]; then
    wait_until 10 shown panel_on "$display" "$pid" && shown=yes
  else
    # Without a display nothing shows that could be waited for: the program must still run
    # after a while.
    sleep 2
    shown=yes
  fi
  if [ -n "$shown" ] && kill -0 "$pid" 2>/dev/null && ! grep -q 'Trevasc: ' "$tmp/err"; then
    echo "ok   - $name: the program runs"
  else
    fail "$name: the program did not start and keep running"; sed 's/^/    /' "$tmp/err"
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

# start_xvfb OPTIONS...: a new Xvfb; sets xvfb_display to its display number.
start_xvfb() {
  local file="$tmp/displayfd.${#pids[@]}"
  # -noreset: the server takes the next client at once after the last one has gone.
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset "$@" 3>"$file" 2>>"$tmp/xvfb.log" &
  pids+=($!)
  wait_until 5 yes holds test -s "$file" || { echo "FAIL: Xvfb did not start"; cat "$tmp/xvfb.log"; exit 1; }
  xvfb_display=$(head -n1 "$file")
}

needs='Trevasc needs an X11 session, or XWayland in a Wayland session\.'

expect_report "no DISPLAY" "no X display to connect to: DISPLAY is not set\. $needs"

# A display number with no server: neither a socket nor a lock file, nor a TCP listener.
free=
for n in $(seq 90 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then free=$n; break; fi
done
[ -n "$free" ] || { echo "FAIL: no free display number"; exit 1; }
expect_report "nothing at :$free" "cannot connect to the X display \":$free\" \(DISPLAY\)\. $needs" DISPLAY=":$free"

# A server that wants a cookie which the client does not have.
xauth -f "$tmp/cookie" add :0 . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" >/dev/null 2>&1
start_xvfb -auth "$tmp/cookie"
refusing=$xvfb_display
expect_report "refused at :$refusing" \
  "cannot connect to the X display \":$refusing\" \(DISPLAY\): Authorization required[^.]*\. $needs" \
  DISPLAY=":$refusing" XAUTHORITY="$tmp/none"

# A server without SHAPE (Xvfb always has it): the program's request for it gets "not present".
"$shapeless_server" >"$tmp/shapeless" &
pids+=($!)
wait_until 5 yes holds test -s "$tmp/shapeless" || { echo "FAIL: the server without SHAPE did not start"; exit 1; }
shapeless=$(head -n1 "$tmp/shapeless")
expect_report "no SHAPE at 127.0.0.1:$shapeless" \
  "the X display \"127\.0\.0\.1:$shapeless\" has no SHAPE extension, which the see-through overlay window needs\." \
  DISPLAY="127.0.0.1:$shapeless"

# A sound display: the program starts, also when a Wayland platform is named.
start_xvfb
sound=$xvfb_display
expect_start "a sound display at :$sound" DISPLAY=":$sound"
for platform in wayland wayland-egl 'wayland;xcb' xcb; do
  expect_start "QT_QPA_PLATFORM=$platform at :$sound" DISPLAY=":$sound" QT_QPA_PLATFORM="$platform"
done
expect_report "QT_QPA_PLATFORM=wayland without DISPLAY" "no X display to connect to: DISPLAY is not set\. $needs" \
  QT_QPA_PLATFORM=wayland

# A platform that Qt does not know or cannot start: one line, whatever Qt says before its abort.
for platform in waylnd xbc 'no-such-platform' "linuxfb:fb=$tmp/no-framebuffer"; do
  expect_report "QT_QPA_PLATFORM=$platform" \
    "cannot start on the Qt platform \"$platform\" \(QT_QPA_PLATFORM\): .+; Trevasc needs X11: leave QT_QPA_PLATFORM unset, or set it to xcb\." \
    DISPLAY=":$sound" QT_QPA_PLATFORM="$platform"
done

# The platforms of the tests need no display.
for platform in offscreen minimal; do expect_start "QT_QPA_PLATFORM=$platform" QT_QPA_PLATFORM="$platform"; done

end_report
