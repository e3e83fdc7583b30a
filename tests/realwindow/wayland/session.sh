# A headless Wayland session (GNOME Shell, KWin, labwc or sway) with Xwayland, for the real-window
# scripts: each with its own runtime folder, home, session bus and a private bus in place of the
# system bus.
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

# xwayland_display: "DISPLAY [AUTHORITY-FILE]" of the compositor's Xwayland, or nothing while there
# is none: labwc and sway (wlroots starts Xwayland in a double fork) say it to a command they start
# once it takes clients, in $x_tmp/home/display; the others start it as their child, whose command
# line names it.
xwayland_display() {
  local pid
  if [ "$session" = labwc ] || [ "$session" = sway ]; then
    awk '{print $1}' "$x_tmp/home/display" 2>/dev/null
    return 0
  fi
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

# start_wayland gnome|kwin|labwc|sway WIDTH HEIGHT: starts the compositor and waits for its Xwayland
# and its window manager; sets WAYLAND_DISPLAY, DISPLAY (and XAUTHORITY where needed) and the buses.
# labwc's headless screen is 1280 x 720 whatever is asked (it has no setting for it): WIDTH and
# HEIGHT must be those there.
start_wayland() {
  local width=$2 height=$3 cmd bus display auth said
  session=$1
  case "$session" in
    gnome) require_tools gnome-shell Xwayland ;;
    kwin) require_tools kwin_wayland Xwayland ;;
    labwc) require_tools labwc Xwayland grim ;;
    sway) require_tools sway Xwayland grim xhost setpriv ;;
    *) echo "FAIL: unknown session $session"; exit 1 ;;
  esac
  x_tmp=$(mktemp -d)
  chmod 700 "$x_tmp"
  trap stop_wayland EXIT
  mkdir -m 700 "$x_tmp/runtime" "$x_tmp/home"
  said=$x_tmp/home/display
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
    labwc)
      # A configuration folder of its own (empty: labwc's defaults, as a fresh desktop has them);
      # the command it starts once its Xwayland is up says the displays.
      mkdir "$x_tmp/labwc"
      cmd=(env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman
           labwc -C "$x_tmp/labwc" -s "sh -c 'echo \"\$DISPLAY \$WAYLAND_DISPLAY\" >$said'") ;;
    sway)
      # WMQUIRK(sway 1.7): it refuses to run as root: it runs as nobody, in the runtime folder and
      # home made over to it, and lets root's X clients into its Xwayland (which it starts on the
      # first X client: the command that says the displays is that client).
      chmod 711 "$x_tmp"
      chown nobody "$x_tmp/runtime" "$x_tmp/home"
      # WMQUIRK(sway 1.7): it tiles the panel beside the native window; a person floats it, as
      # this rule does.
      printf '%s\n' 'xwayland enable' "output * resolution ${width}x$height position 0 0" \
        'for_window [title="^Trevasc"] floating enable' \
        "exec sh -c 'xhost +si:localuser:root && echo \"\$DISPLAY \$WAYLAND_DISPLAY\" >$said'" >"$x_tmp/sway.conf"
      chmod 644 "$x_tmp/sway.conf"
      cmd=(setpriv --reuid=nobody --regid=nogroup --clear-groups
           env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$x_tmp/sway.conf") ;;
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
  [ ! -f "$said" ] || export WAYLAND_DISPLAY=$(awk '{print $2}' "$said")
  # The shell's first frame and its input devices come after its window manager answers on X,
  # and nothing on X says when.
  sleep 1
}

# start_session gnome|kwin|labwc|sway WIDTH HEIGHT INPUT-TOOL: start_wayland, then the input
# program; sets $composed to yes where the session gives pictures of its composed screen (GNOME
# through the input program, labwc and sway through grim).
start_session() {
  start_wayland "$1" "$2" "$3"
  echo "# session: $1 on Wayland, Xwayland display $DISPLAY"
  case $1 in
    gnome)
      start_input "$4" "$2" "$3"
      send key 0xff1b   # Escape: out of the Overview that a new session starts in
      # WMQUIRK(GNOME Shell 48): the first click of a session is lost unless the pointer has moved
      # before it.
      move_to $(($2 / 2)) $(($3 / 2))
      composed=yes ;;
    labwc|sway)
      start_input "$4" "$2" "$3"
      # WMQUIRK(labwc 0.8, sway 1.7): their X11 window managers announce no frame extents.
      wm_announces_frames=no
      composed=yes ;;
    *)
      start_input "$4"
      composed=no ;;
  esac
}

# The composed screen (GNOME, labwc, sway): take a picture, then read its pixels; composed_pixel X
# Y does both.
screen() {
  rm -f "$x_tmp/screen.png"
  case $session in
    labwc|sway) grim "$x_tmp/screen.png" 2>/dev/null ;;
    *) send shot "$x_tmp/screen.png" ;;
  esac
}
pixel() {
  local colour
  colour=$(convert "$x_tmp/screen.png" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p')
  [ -n "$colour" ] || { echo "#    pixel $1 $2: no pixel read from the composed screen" >&2; return 1; }
  echo "$colour"
}
composed_pixel() { screen && pixel "$@"; }
# drawn_at X Y COLOUR: waits until the composed screen shows COLOUR at X Y (not KWin). The
# compositor moves a window's picture a moment after X has moved the window, and a click before
# that goes to the old place.
drawn_at() { [ $composed = no ] || wait_until 5 "$3" composed_pixel "$1" "$2"; }
# shot FILE: a picture of the composed screen (not KWin), else of X's screen.
shot() {
  rm -f "$1"
  if [ $composed = no ]; then import -window root "$1"
  elif [ "$session" = labwc ] || [ "$session" = sway ]; then grim "$1"
  else send shot "$1"; fi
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

# start_native PATH/TO/native_window: the native Wayland window (the capture program's stand-in),
# maximized, started and waited for until it is active. With no decoration of its own, its presses
# are logged in its own pixels, in $native_log.
start_native() {
  native_log=$x_tmp/native.log
  QT_QPA_PLATFORM=wayland QT_WAYLAND_DISABLE_WINDOWDECORATION=1 "$1" >"$native_log" 2>"$x_tmp/native.err" &
  x_pids+=($!)
  wait_until 5 yes holds grep -qx active "$native_log" ||
    { echo "FAIL: the native window did not become active"; sed 's/^/#   /' "$x_tmp/native.err"; exit 1; }
}
presses() { grep -c '^press ' "$native_log"; }
more_presses_than() { [ "$(presses)" -gt "$1" ]; }
# wait_press COUNT: waits up to 2 s for a press after the first COUNT; prints "X Y" of the first
# new one, or "lost".
wait_press() {
  if wait_until 2 yes holds more_presses_than "$1" >/dev/null; then
    grep '^press ' "$native_log" | sed -n "$(($1 + 1))s/^press //p"
  else
    echo lost
  fi
}
# native_active: whether the native window has the keyboard (its last word on it).
native_active() { grep -v '^press ' "$native_log" | tail -n1 | grep -qx active; }
