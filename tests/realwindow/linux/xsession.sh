# Shared helpers for the real-window scripts: a private Xvfb with a window manager, pixel reads, waits.
# Source it, then call start_x. Everything started here is stopped by stop_x (an EXIT trap).

x_pids=()

stop_x() {
  local i pid
  # Clients first, the X server last.
  for ((i = ${#x_pids[@]} - 1; i >= 0; i--)); do
    pid=${x_pids[i]}
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  x_pids=()
  [ -n "${x_bus_pid:-}" ] && kill "$x_bus_pid" 2>/dev/null
  [ -n "${x_tmp:-}" ] && rm -rf "$x_tmp"
}

# The window managers of the big desktops that the real-window tests run under.
window_managers=(openbox xfwm4 kwin kwin-nocomp mutter marco)

# start_wm NAME: starts a window manager on $DISPLAY (a private session bus for those that want
# one) and waits until it has taken the screen.
start_wm() {
  local wm=$1 cmd bin
  case "$wm" in
    openbox)
      # A minimal configuration: openbox's defaults, and no error dialog about a missing file.
      echo '<openbox_config xmlns="http://openbox.org/3.4/rc"/>' >"$x_tmp/rc.xml"
      cmd=(openbox --sm-disable --config-file "$x_tmp/rc.xml") ;;
    xfwm4) cmd=(xfwm4 --compositor=on) ;;
    kwin) cmd=(env KWIN_COMPOSE=Q kwin_x11) ;;
    kwin-nocomp) cmd=(env KWIN_COMPOSE=N kwin_x11) ;;
    mutter) cmd=(mutter --x11 --replace) ;;
    marco) cmd=(marco --composite) ;;
    *) echo "FAIL: unknown window manager $wm"; exit 1 ;;
  esac
  bin=${cmd[0]}
  [ "$bin" = env ] && bin=${cmd[2]}
  command -v "$bin" >/dev/null || { echo "FAIL: $wm is not installed (scripts/install-deps)"; exit 1; }
  if [ "$wm" != openbox ]; then
    # mutter and KWin want a session bus of their own; the others are quieter with one.
    local bus
    bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || { echo "FAIL: no session bus"; exit 1; }
    export DBUS_SESSION_BUS_ADDRESS=$(head -n1 <<<"$bus")
    x_bus_pid=$(sed -n 2p <<<"$bus")
  fi
  "${cmd[@]}" >"$x_tmp/wm.log" 2>&1 &
  x_pids+=($!)
  local i
  for i in $(seq 200); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      # mutter fades the screen in after it has taken it.
      [ "$wm" = mutter ] && sleep 2 || sleep 0.5
      return 0
    fi
    sleep 0.05
  done
  echo "# $wm did not start:"; sed 's/^/#   /' "$x_tmp/wm.log"
  return 1
}

# start_x [WxH] [WM]: a new X server on a free display with a window manager (openbox unless
# told); sets DISPLAY. With x_server=xvnc the server is TigerVNC's Xvnc, whose size xrandr can
# change while it runs (its root is black, not white).
start_x() {
  local size=${1:-1280x800} wm=${2:-openbox} server=${x_server:-xvfb}
  if [ "$server" = xvnc ]; then
    command -v Xvnc >/dev/null || { echo "FAIL: Xvnc is not installed (scripts/install-deps)"; exit 1; }
  else
    command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
  fi
  x_tmp=$(mktemp -d)
  chmod 700 "$x_tmp"
  trap stop_x EXIT
  # -wr: a white root, the known colour that see-through pixels show. Servers started side by
  # side may race for a display: start again when the server or the window manager fails.
  local i attempt first
  for attempt in 1 2 3; do
    first=${#x_pids[@]}
    : >"$x_tmp/display"
    if [ "$server" = xvnc ]; then
      Xvnc -displayfd 3 -geometry "$size" -depth 24 -SecurityTypes None -rfbport -1 -nolisten tcp \
        3>"$x_tmp/display" 2>"$x_tmp/xvfb.log" &
    else
      Xvfb -displayfd 3 -screen 0 "${size}x24" -wr -nolisten tcp 3>"$x_tmp/display" 2>"$x_tmp/xvfb.log" &
    fi
    x_pids+=($!)
    for i in $(seq 100); do
      [ -s "$x_tmp/display" ] && break
      sleep 0.05
    done
    if [ -s "$x_tmp/display" ]; then
      export DISPLAY=":$(head -n1 "$x_tmp/display")"
      unset WAYLAND_DISPLAY QT_QPA_PLATFORM
      export XDG_RUNTIME_DIR="$x_tmp"
      xprop -root >/dev/null 2>&1 && start_wm "$wm" && return 0
    fi
    for ((i = ${#x_pids[@]} - 1; i >= first; i--)); do
      kill "${x_pids[i]}" 2>/dev/null
      wait "${x_pids[i]}" 2>/dev/null
      unset 'x_pids[i]'
    done
    x_pids=("${x_pids[@]}")
    sleep 0.5
  done
  echo "FAIL: no X server with $wm could be started"; cat "$x_tmp/xvfb.log"; exit 1
}

# pixel X Y: the colour of a screen pixel as "r,g,b".
pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

# shot FILE: a screenshot of the whole screen.
shot() { import -window root "$1"; }

# wait_for CMD...: retries a command for up to 5 s.
wait_for() {
  local i
  for i in $(seq 100); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

# window_geometry ID: "x y w h" of the client area on the screen.
window_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

# client_pos ID: "x y" of the client area on the screen.
client_pos() { window_geometry "$1" | awk '{print $1, $2}'; }

# wait_pos_change ID "OLD POS": waits up to 5 s for the window to leave OLD POS.
wait_pos_change() {
  local i
  for i in $(seq 100); do
    [ "$(client_pos "$1")" != "$2" ] && return 0
    sleep 0.05
  done
}

# press_alt_e PANEL PID: presses Alt+E on the control panel and sets $exit_code to the program's
# exit code ("timeout" when it goes on). Not in a subshell: only the script can wait for its child.
press_alt_e() {
  local i
  xdotool windowactivate --sync "$1" 2>/dev/null
  xdotool key alt+e
  exit_code=timeout
  for i in $(seq 100); do
    if ! kill -0 "$2" 2>/dev/null; then
      wait "$2"
      exit_code=$?
      return
    fi
    sleep 0.05
  done
}

source "$(dirname "${BASH_SOURCE[0]}")/../../report.sh"

# What the screen showed at the first failure of a check.
on_first_failure() {
  shot "${TMPDIR:-/tmp}/trevasc-realwindow-failure-$$.png" 2>/dev/null &&
    echo "     screenshot: ${TMPDIR:-/tmp}/trevasc-realwindow-failure-$$.png"
}

# The X tools the real-window tests drive and read the screen with.
require_x_tools() { require_tools xdotool xprop xwininfo import display wmctrl dbus-daemon; }
