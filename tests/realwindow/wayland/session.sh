# A headless Wayland session (GNOME Shell or KWin) with Xwayland, for the real-window scripts: each
# with its own runtime folder, home, session bus and a private bus in place of the system bus.
# Source it after ../linux/xsession.sh, then call start_session (or start_wayland). stop_wayland (an EXIT trap) ends it
# all.

# stop_wayland: ends everything started here, and removes the X locks and sockets that a compositor
# ended by a signal leaves behind.
stop_wayland() {
  local lock
  stop_x
  [ -n "${wayland_pid:-}" ] || return 0
  for lock in /tmp/.X*-lock; do
    [ -f "$lock" ] && [ "$(tr -d ' ' <"$lock")" = "$wayland_pid" ] || continue
    lock=${lock#/tmp/.X}
    rm -f "/tmp/.X${lock}" "/tmp/.X11-unix/X${lock%-lock}"
  done
}

# xwayland_display: "DISPLAY [AUTHORITY-FILE]" of the compositor's Xwayland, read from its command
# line (the compositor starts it as its child), or nothing while there is none.
xwayland_display() {
  local pid
  pid=$(ps -o pid=,comm= --ppid "$wayland_pid" | awk '$2 == "Xwayland" {print $1; exit}')
  [ -n "$pid" ] || return 0
  tr '\0' ' ' <"/proc/$pid/cmdline" | awk '{ for (i = 2; i < NF; i++) if ($i == "-auth") a = $(i + 1); print $2, a }'
}

# session_answers: "yes" once the compositor's Xwayland answers and names its window manager. Xwayland
# takes connections before it answers them: a question that gets no answer in 5 s is asked again.
session_answers() {
  local display auth
  read -r display auth <<<"$(xwayland_display)"
  [ -n "$display" ] || { echo no; return; }
  if [ -n "$auth" ]; then export XAUTHORITY=$auth; fi
  DISPLAY=$display holds sh -c "timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"
}

# start_wayland gnome|kwin WIDTH HEIGHT: starts the compositor and waits for its Xwayland and its
# window manager; sets WAYLAND_DISPLAY, DISPLAY (and XAUTHORITY where needed) and the buses.
start_wayland() {
  local session=$1 width=$2 height=$3 cmd bus display auth
  case "$session" in
    gnome) require_tools gnome-shell Xwayland ;;
    kwin) require_tools kwin_wayland Xwayland ;;
    *) echo "FAIL: unknown session $session"; exit 1 ;;
  esac
  x_tmp=$(mktemp -d)
  chmod 700 "$x_tmp"
  trap stop_wayland EXIT
  mkdir -m 700 "$x_tmp/runtime" "$x_tmp/home"
  export XDG_RUNTIME_DIR="$x_tmp/runtime" HOME="$x_tmp/home"
  unset DISPLAY XAUTHORITY QT_QPA_PLATFORM
  export WAYLAND_DISPLAY=wayland-test
  # WMQUIRK(GNOME Shell on Wayland): mutter refuses an X socket folder that is not
  # world-writable, and would make one itself under the umask.
  [ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix
  # No system bus in a container: a private one stands in (both want one).
  bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || { echo "FAIL: no bus"; exit 1; }
  export DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 <<<"$bus")
  x_pids+=("$(sed -n 2p <<<"$bus")")
  bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || { echo "FAIL: no bus"; exit 1; }
  export DBUS_SESSION_BUS_ADDRESS=$(head -n1 <<<"$bus")
  x_pids+=("$(sed -n 2p <<<"$bus")")
  case "$session" in
    gnome)
      # GNOME Shell animates a new window in, and a click during that goes astray; nothing on X's
      # side tells when it is over, so the session runs without animations.
      gsettings set org.gnome.desktop.interface enable-animations false ||
        { echo "FAIL: the animations could not be turned off"; exit 1; }
      cmd=(gnome-shell --wayland --headless --virtual-monitor "${width}x${height}" --wayland-display "$WAYLAND_DISPLAY") ;;
    kwin)
      # Debian's kwin_wayland carries a file capability that a container may refuse to run; a
      # plain copy runs.
      cp "$(command -v kwin_wayland)" "$x_tmp/kwin_wayland"
      # WMQUIRK(KWin 6): it starts Xwayland only when the first X client connects; one that it
      # starts itself (with the session's DISPLAY) makes it start at once, as it always did on 5.
      printf '#!/bin/sh\nexec xprop -root >/dev/null\n' >"$x_tmp/first_x_client"
      chmod +x "$x_tmp/first_x_client"
      cmd=(env KWIN_COMPOSE=Q KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 "$x_tmp/kwin_wayland" --virtual --xwayland
           --no-lockscreen --width "$width" --height "$height" --socket "$WAYLAND_DISPLAY"
           "$x_tmp/first_x_client") ;;
  esac
  "${cmd[@]}" >"$x_tmp/compositor.log" 2>&1 &
  wayland_pid=$!
  x_pids+=($wayland_pid)
  if ! wait_until 60 yes session_answers; then
    echo "FAIL: $session did not start with Xwayland:"; tail -n 30 "$x_tmp/compositor.log" | sed 's/^/#   /'
    exit 1
  fi
  read -r display auth <<<"$(xwayland_display)"
  export DISPLAY=$display
  [ -z "$auth" ] || export XAUTHORITY=$auth
  # The shell's first frame and its input devices come after its window manager answers on X,
  # and nothing on X says when.
  sleep 1
}

# start_session gnome|kwin WIDTH HEIGHT INPUT-TOOL: start_wayland, then the input program; sets
# $composed to yes where the session gives pictures of its composed screen (GNOME).
start_session() {
  start_wayland "$1" "$2" "$3"
  echo "# session: $1 on Wayland, Xwayland display $DISPLAY"
  if [ "$1" = gnome ]; then
    start_input "$4" "$2" "$3"
    send key 0xff1b   # Escape: out of the Overview that a new session starts in
    # WMQUIRK(GNOME Shell 48): the first click of a session is lost unless the pointer has moved
    # before it.
    move_to $(($2 / 2)) $(($3 / 2))
    composed=yes
  else
    start_input "$4"
    composed=no
  fi
}

# The composed screen (GNOME): take a picture, then read its pixels; composed_pixel X Y does both.
screen() { rm -f "$x_tmp/screen.png"; send shot "$x_tmp/screen.png"; }
pixel() {
  local colour
  colour=$(convert "$x_tmp/screen.png" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p')
  [ -n "$colour" ] || { echo "#    pixel $1 $2: no pixel read from the composed screen" >&2; return 1; }
  echo "$colour"
}
composed_pixel() { screen && pixel "$@"; }
# drawn_at X Y COLOUR: waits until the composed screen shows COLOUR at X Y (GNOME). The compositor
# moves a window's picture a moment after X has moved the window, and a click before that goes to
# the old place.
drawn_at() { [ $composed = no ] || wait_until 5 "$3" composed_pixel "$1" "$2"; }
# shot FILE: a picture of the composed screen (GNOME), else of X's screen.
shot() {
  rm -f "$1"
  if [ $composed = yes ]; then send shot "$1"; else import -window root "$1"; fi
  [ -s "$1" ] || { echo "#    shot $1: no screenshot taken" >&2; return 1; }
}

# start_input TOOL ARGS...: the program that gives input through the compositor, as a coprocess.
start_input() {
  coproc INPUT { "$@" 2>"$x_tmp/input.log"; }
  x_pids+=($INPUT_PID)
}

# send COMMAND...: one command to the input program; stops the script when it fails.
send() {
  local reply=""
  echo "$*" >&"${INPUT[1]}"
  read -r -t 20 reply <&"${INPUT[0]}"
  [ "$reply" = ok ] && return 0
  echo "FAIL: input \"$*\": ${reply:-no answer}"; sed 's/^/#   /' "$x_tmp/input.log"
  exit 1
}

# Real pointer actions, through the compositor; click_client and drag replace xsession.sh's
# XTEST ones. The pauses pace the pointer as a hand does; the checks after an action wait for its
# effect.
move_to() { send move "$1" "$2"; sleep 0.05; }
click_at() { move_to "$1" "$2"; send down; sleep 0.05; send up; }
# click_client WINDOW X Y: a left click at a point of the window's client area, once Xwayland has
# the pointer there: coming from a native window, mutter 48 let a click that came sooner go to
# none of them.
click_client() {
  local x y w h
  read -r x y w h < <(window_geometry "$1")
  move_to $((x + $2)) $((y + $3))
  wait_until 2 "$((x + $2)) $((y + $3))" x_pointer >/dev/null
  send down; sleep 0.05; send up
}
# x_pointer: "X Y" of the pointer as Xwayland has it (it learns it when the pointer is over one of its windows).
x_pointer() { xdotool getmouselocation 2>/dev/null | sed -n 's/^x:\([-0-9]*\) y:\([-0-9]*\) .*/\1 \2/p'; }
# drag FROM_X FROM_Y DX DY: presses the left button, moves in ten steps and releases.
drag() {
  local step
  move_to "$1" "$2"
  send down
  sleep 0.1
  for step in $(seq 1 10); do
    move_to $(($1 + $3 * step / 10)) $(($2 + $4 * step / 10))
    sleep 0.03
  done
  sleep 0.1
  send up
}
