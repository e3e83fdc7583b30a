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
    none) return 0 ;;   # a bare X session: nobody moves, sizes or stacks the windows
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
      # WMQUIRK(mutter): it fades the screen in after it has taken it.
      [ "$wm" = mutter ] && sleep 2 || sleep 0.5
      return 0
    fi
    sleep 0.05
  done
  echo "# $wm did not start:"; sed 's/^/#   /' "$x_tmp/wm.log"
  return 1
}

# start_x [WxH] [WM]: a new X server on a free display with a window manager (openbox unless
# told, none for no window manager); sets DISPLAY. With x_server=xvnc the server is TigerVNC's
# Xvnc, whose size xrandr can change while it runs (its root is black, not white).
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

# click_client WINDOW X Y: a left click at a point of the window's client area.
click_client() {
  local x y w h
  read -r x y w h < <(window_geometry "$1")
  xdotool mousemove $((x + $2)) $((y + $3)) click 1
}

# drag FROM_X FROM_Y DX DY: presses the left button, moves in ten steps and releases.
drag() {
  local step
  xdotool mousemove "$1" "$2" mousedown 1
  sleep 0.05
  for step in $(seq 1 10); do
    xdotool mousemove $(($1 + $3 * step / 10)) $(($2 + $4 * step / 10))
    sleep 0.03
  done
  sleep 0.1
  xdotool mouseup 1
  sleep 0.3
}

# half_even N: N / 2 rounded to the nearest integer, ties to the even one (the image's centre).
half_even() { echo $(( $1 % 2 == 0 ? $1 / 2 : ($1 / 2) % 2 == 0 ? $1 / 2 : $1 / 2 + 1 )); }

# check_smallest_size VIEW PANEL CAPTION: drags a corner and each edge of the overlay far past its
# smallest size. It stops at the size that the program's rule gives (the program that
# $TREVASC_SMALLEST_SIZE names prints it), keeps its caption and close box, which still hides it,
# and grows back, re-centred, when dragged out.
check_smallest_size() {
  local view=$1 panel=$2 caption=$3
  local least_w least_h side=$((caption - 4))
  local vx vy vw vh x y w h title edge from by want
  read -r least_w least_h < <("${TREVASC_SMALLEST_SIZE:?the program that prints the smallest size}" "$caption" 4)
  [ -n "$least_h" ] || { echo "FAIL: no smallest size for a caption $caption high"; exit 1; }
  read -r vx vy vw vh < <(window_geometry "$view")
  drag $((vx + 1)) $((vy + 1)) $((vw + 300)) $((vh + 300))
  read -r x y w h < <(window_geometry "$view")
  check "the top left corner dragged far in stops at the smallest size" "$w $h" "$least_w $least_h"
  check "the opposite corner stays where it was" "$((x + w)) $((y + h))" "$((vx + vw)) $((vy + vh))"
  title=$(pixel $((x + w / 2)) $((y + 6)))
  check "the smallest overlay shows its caption" "$([ "$title" != "$ground" ] && [ "$title" != 240,240,240 ] && echo yes)" yes
  check "the smallest overlay shows its close box" \
    "$([ "$(pixel $((x + w - 6 - side + side / 2)) $((y + 6 + side / 2)))" != "$title" ] && echo yes)" yes
  xdotool mousemove $((x + w - 6 - side + side / 2)) $((y + 6 + side / 2)) click 1
  wait_for sh -c "xwininfo -id $view | grep -q IsUnMapped"
  check "the close box of the smallest overlay hides it" "$(xwininfo -id "$view" | awk '/Map State/{print $3}')" IsUnMapped
  click_client "$panel" 60 18   # "Show mask window"
  wait_for sh -c "xwininfo -id $view | grep -q IsViewable"
  sleep 0.3
  check "shown again at its smallest size" "$(window_geometry "$view")" "$x $y $w $h"
  drag $((x + 1)) $((y + 1)) $((w - vw)) $((h - vh))
  read -r x y w h < <(window_geometry "$view")
  check "the corner dragged out gives place and size back" "$x $y $w $h" "$vx $vy $vw $vh"
  check "the scene is re-centred at that size" \
    "$(pixel $((x + 4 + $(half_even $((w - 8))))) $((y + 4 + caption + $(half_even $((h - 8 - caption))))))" 0,0,255
  # Each edge far in, and back out by as much as it went.
  for edge in left right top bottom; do
    case $edge in
      left) from="$((vx + 1)) $((vy + vh / 2))" by="$((vw + 300)) 0" want="$least_w $vh" ;;
      right) from="$((vx + vw - 2)) $((vy + vh / 2))" by="$((-vw - 300)) 0" want="$least_w $vh" ;;
      top) from="$((vx + vw / 2)) $((vy + 1))" by="0 $((vh + 300))" want="$vw $least_h" ;;
      bottom) from="$((vx + vw / 2)) $((vy + vh - 2))" by="0 $((-vh - 300))" want="$vw $least_h" ;;
    esac
    drag $from $by
    read -r x y w h < <(window_geometry "$view")
    check "the $edge edge dragged far in stops at the smallest size" "$w $h" "$want"
    case $edge in
      left) drag $((x + 1)) $((y + h / 2)) $((w - vw)) 0 ;;
      right) drag $((x + w - 2)) $((y + h / 2)) $((vw - w)) 0 ;;
      top) drag $((x + w / 2)) $((y + 1)) 0 $((h - vh)) ;;
      bottom) drag $((x + w / 2)) $((y + h - 2)) 0 $((vh - h)) ;;
    esac
    check "the overlay grows back after the $edge edge" "$(window_geometry "$view")" "$vx $vy $vw $vh"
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

# start_trevasc PROGRAM [SECONDS]: starts the program and waits until its control panel shows;
# sets $pid and $main (the panel's X window). The script fails when the panel does not appear.
# A program built for another processor runs under the emulator that TREVASC_EMULATOR names.
start_trevasc() {
  ${TREVASC_EMULATOR:+"$TREVASC_EMULATOR"} "$1" &
  pid=$!
  x_pids+=($pid)
  main=$(timeout "${2:-10}" xdotool search --sync --onlyvisible --name '^Trevasc \(v1\.0\)$' | head -n1)
  [ -n "$main" ] || { echo "FAIL: the control panel did not appear"; exit 1; }
  sleep 0.5
}

# ground_window WxH: a solid window at the top left beneath everything, kept below: compositing
# window managers paint a desktop of their own, so see-through pixels are compared with this
# window's colour, $ground. Sets $ground_id.
ground=60,140,90
ground_window() {
  display -title ground -geometry +0+0 -size "$1" 'xc:#3c8c5a' >/dev/null 2>&1 &
  x_pids+=($!)
  wait_for xdotool search --onlyvisible --name '^ground$'
  ground_id=$(xdotool search --onlyvisible --name '^ground$' | head -n1)
  wmctrl -i -r "$ground_id" -b add,below
  sleep 0.3
}

# check_drags VIEW CAPTION: drags by a line (line 2, right of the centre) and by the caption
# follow the pointer exactly. CAPTION is the overlay's caption height; the drags are the
# session's own (xdotool here, the compositor's input on Wayland).
check_drags() {
  local vx vy vw vh
  read -r vx vy vw vh < <(window_geometry "$1")
  drag $((vx + 4 + 250)) $((vy + 4 + $2 + 123)) 50 40
  check "dragging a line moves the overlay with the pointer" "$(client_pos "$1")" "$((vx + 50)) $((vy + 40))"
  read -r vx vy vw vh < <(window_geometry "$1")
  drag $((vx + 40)) $((vy + 4 + $2 / 2)) -60 30
  check "dragging the caption moves the overlay with the pointer" "$(client_pos "$1")" "$((vx - 60)) $((vy + 30))"
}

source "$(dirname "${BASH_SOURCE[0]}")/../../report.sh"

# What the screen showed at the first failure of a check.
on_first_failure() {
  shot "${TMPDIR:-/tmp}/trevasc-realwindow-failure-$$.png" 2>/dev/null &&
    echo "     screenshot: ${TMPDIR:-/tmp}/trevasc-realwindow-failure-$$.png"
}

# The X tools the real-window tests drive and read the screen with.
require_x_tools() { require_tools xdotool xprop xwininfo import display wmctrl dbus-daemon xmessage; }
