# Shared helpers for the real-window scripts: a private Xvfb with a window manager, pixel reads, waits.
# Source it, then call start_x. Everything started here is stopped by stop_x (an EXIT trap).

x_pids=()

stop_x() {
  local i pid watchdog
  # Clients first, the X server last.
  for ((i = ${#x_pids[@]} - 1; i >= 0; i--)); do
    pid=${x_pids[i]}
    kill "$pid" 2>/dev/null || true
    # One that is still there 10 s after being told to end (a compositor stuck on its way out)
    # is killed, so that a test never hangs in its cleanup.
    (sleep 10 && kill -KILL "$pid") >/dev/null 2>&1 &
    watchdog=$!
    wait "$pid" 2>/dev/null || true
    kill "$watchdog" 2>/dev/null || true
  done
  x_pids=()
  [ -n "${x_bus_pid:-}" ] && kill "$x_bus_pid" 2>/dev/null
  [ -n "${x_tmp:-}" ] && rm -rf "$x_tmp"
}

# major_version PROGRAM: the major version of the Debian package that installed the program (the
# programs themselves may not run just to say it: Debian's kwin_wayland carries a file capability).
major_version() {
  local pkg
  pkg=$(dpkg-query -S "$(command -v "$1")" 2>/dev/null | head -n1 | cut -d: -f1)
  [ -n "$pkg" ] && dpkg-query -W -f='${Version}' "$pkg" 2>/dev/null | sed 's/^[0-9]*://; s/[^0-9].*//'
}

# The window managers of the big desktops that the real-window tests run under.
window_managers=(openbox xfwm4 xfwm4-nocomp kwin kwin-nocomp mutter marco)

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
    xfwm4-nocomp) cmd=(xfwm4 --compositor=off) ;;
    kwin)
      # WMQUIRK(kwin_x11 6): its compositing is OpenGL alone, which it does not get on Xvfb, and
      # it exits when it cannot compose as told: there it runs as the window manager alone.
      if [ "$(major_version kwin_x11)" -ge 6 ] 2>/dev/null; then
        cmd=(env KWIN_COMPOSE=N kwin_x11)
      else
        cmd=(env KWIN_COMPOSE=Q kwin_x11)
      fi ;;
    kwin-nocomp) cmd=(env KWIN_COMPOSE=N kwin_x11) ;;
    mutter) cmd=(mutter --x11 --replace) ;;
    marco)
      # WMQUIRK(marco): a window minimised is followed by a black frame that shrinks from its place
      # to the screen's bottom right corner over about 230 ms, drawn over every window, and leaves
      # parts of itself behind now and then: a read of the screen there got black (1 in 5 runs).
      # Its settings are kept in the session's own folder, with its animations off.
      mkdir -p "$x_tmp/glib-2.0/settings"
      printf '[org/mate/desktop/interface]\nenable-animations=false\n' >"$x_tmp/glib-2.0/settings/keyfile"
      cmd=(env XDG_CONFIG_HOME="$x_tmp" GSETTINGS_BACKEND=keyfile marco --composite) ;;
    none) return 0 ;;   # a bare X session: nobody moves, sizes or stacks the windows
    *) echo "FAIL: unknown window manager $wm"; exit 1 ;;
  esac
  # The program itself: the first word after env and its settings.
  for bin in "${cmd[@]}"; do [ "$bin" = env ] || [[ $bin == *=* ]] || break; done
  command -v "$bin" >/dev/null || { echo "FAIL: $wm is not installed (scripts/install-deps)"; exit 1; }
  if [ "$wm" != openbox ]; then
    # mutter and KWin want a session bus of their own; the others are quieter with one.
    local bus
    bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || { echo "FAIL: no session bus"; exit 1; }
    export DBUS_SESSION_BUS_ADDRESS=$(head -n1 <<<"$bus")
    x_bus_pid=$(sed -n 2p <<<"$bus")
  fi
  "${cmd[@]}" >"$x_tmp/wm.log" 2>&1 &
  x_wm_pid=$!
  x_pids+=($x_wm_pid)
  if wait_until 10 yes wm_running; then
    # WMQUIRK(mutter): it fades the screen in after it has taken it, and tells nobody when it is done.
    [ "$wm" = mutter ] && sleep 2
    return 0
  fi
  echo "# $wm did not start:"; sed 's/^/#   /' "$x_tmp/wm.log"
  return 1
}

# wm_running: "yes" when a window manager has taken the screen of $DISPLAY.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && echo yes || echo no; }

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
      # No VNC port: newer Xvnc wants a place for its viewers all the same, a socket of its own.
      Xvnc -displayfd 3 -geometry "$size" -depth 24 -SecurityTypes None -rfbport -1 \
        -rfbunixpath "$x_tmp/vnc.socket" -nolisten tcp \
        3>"$x_tmp/display" 2>"$x_tmp/xvfb.log" &
    else
      Xvfb -displayfd 3 -screen 0 "${size}x24" -wr -nolisten tcp 3>"$x_tmp/display" 2>"$x_tmp/xvfb.log" &
    fi
    x_pids+=($!)
    wait_until 5 yes holds test -s "$x_tmp/display" >/dev/null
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
    sleep 0.5   # a pause before the next attempt, so that the racing server takes its display
  done
  echo "FAIL: no X server with $wm could be started"; cat "$x_tmp/xvfb.log"; exit 1
}

# pixel X Y: the colour of a screen pixel as "r,g,b"; says so on stderr and prints nothing when
# it read nothing.
pixel() {
  local colour
  colour=$(import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p')
  [ -n "$colour" ] || { echo "#    pixel $1 $2: no pixel read from the screen" >&2; return 1; }
  echo "$colour"
}

# shot FILE: a screenshot of the whole screen; fails loudly when none was written.
shot() {
  rm -f "$1"
  import -window root "$1" 2>/dev/null && [ -s "$1" ] && return 0
  echo "#    shot $1: no screenshot taken" >&2
  return 1
}

# picture WINDOW: a checksum of the window's client area as the screen shows it; nothing when the
# screen could not be read.
picture() {
  local x y w h pixels
  read -r x y w h < <(window_geometry "$1")
  pixels=$(import -window root -crop "${w}x${h}+${x}+${y}" -depth 8 rgb:- 2>/dev/null | md5sum) || return 1
  # md5sum of nothing: the screen gave no pixels.
  [ "${pixels%% *}" != d41d8cd98f00b204e9800998ecf8427e ] || { echo "#    picture $1: no pixels read" >&2; return 1; }
  echo "${pixels%% *}"
}

# window_geometry ID: "x y w h" of the client area on the screen.
window_geometry() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /Width:/{w=$2} /Height:/{h=$2} END{if (h != "") print x, y, w, h}'
}

# client_pos ID: "x y" of the client area on the screen.
client_pos() { window_geometry "$1" | awk '{print $1, $2}'; }
# client_size ID: "w h" of the client area.
client_size() { window_geometry "$1" | awk '{print $3, $4}'; }

# mapped ID: the window's map state (IsViewable, IsUnMapped, IsUnviewable).
mapped() { xwininfo -id "$1" 2>/dev/null | awk '/Map State/{print $3}'; }
# has_state ID STATE: "yes" when the window manager lists the state in _NET_WM_STATE, else "no".
has_state() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q "$2" && echo yes || echo no; }
# shown ID: whether a window is on the screen.
# WMQUIRK(mutter): it keeps a hidden window mapped and only marks it hidden, so this takes both.
shown() {
  if [ "$(mapped "$1")" = IsViewable ] && [ "$(has_state "$1" _NET_WM_STATE_HIDDEN)" = no ]; then echo shown; else echo hidden; fi
}
# frame_extents ID: "left right top bottom" of the window manager's frame (nothing without one).
frame_extents() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep ' = ' | sed 's/.*= //; s/,//g'; }
# work_area: the work area of the screen: "x y w h" (the whole screen where the window manager
# names none).
work_area() {
  xprop -root _NET_WORKAREA | grep -q ' = ' || { xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print 0, 0, w, h}'; return; }
  xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | awk '{print $1, $2, $3, $4}'
}
# active_window: the X window that the window manager made active, in decimal.
active_window() { xprop -root _NET_ACTIVE_WINDOW | grep -o '0x[0-9a-f]*' | head -n1 | xargs printf '%d'; }

# above A B: whether window A lies above window B in the window manager's stacking order.
above() {
  xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | xargs printf '%d\n' |
    awk -v a="$1" -v b="$2" '$1 == a {ai = NR} $1 == b {bi = NR} END {print (ai > bi ? "yes" : "no")}'
}
# panel_off_centre: how far the control panel's frame lies from the work area's centre, "0 0"
# when centred.
panel_off_centre() {
  local ax ay aw ah mx my mw mh fl fr ft fb
  read -r ax ay aw ah < <(work_area)
  read -r mx my mw mh < <(window_geometry "$main")
  read -r fl fr ft fb < <(frame_extents "$main")
  [ -n "$mx" ] || return 0
  echo "$((mx - ${fl:-0} - ax - (aw - mw - ${fl:-0} - ${fr:-0}) / 2)) $((my - ${ft:-0} - ay - (ah - mh - ${ft:-0} - ${fb:-0}) / 2))"
}
# check_panel_centred: the control panel ($main) shows first centred in the work area by its outer
# size, frame included: by the frame that the window manager announced before the first showing,
# or, where it announced it later (KWin; mutter 48 under load), again when it comes.
check_panel_centred() {
  check_until "the control panel is centred on its first showing" "0 0" panel_off_centre
}

# move_window ID X Y: moves a window (by its frame, under a window manager) and waits until it is
# there: on each axis its client area or its frame starts there, or at the work area's edge when
# X Y lies left of it or above it (GNOME Shell keeps windows below its top bar, xfwm4 a frame
# below the screen's top). A window that does not get there is a failure of the script.
move_window() {
  xdotool windowmove "$1" "$2" "$3"
  wait_until 5 yes at_place "$1" "$2" "$3" || fail "the window $1 did not get to $2 $3"
}
# at_place ID X Y: "yes" when the window is where move_window wants it.
at_place() {
  local x y fl fr ft fb ax ay aw ah
  read -r x y < <(client_pos "$1")
  read -r fl fr ft fb < <(frame_extents "$1")
  read -r ax ay aw ah < <(work_area)
  at_edge "$x" "$2" "${fl:-0}" "$ax" && at_edge "$y" "$3" "${ft:-0}" "$ay" && echo yes || echo no
}
# at_edge AT WANTED FRAME AREA: whether a client edge AT is where WANTED puts it, one axis.
at_edge() {
  local want
  for want in "$2" $(($2 < $4 ? $4 : $2)); do
    [ "$1" = "$want" ] || [ "$1" = $((want + $3)) ] && return 0
  done
  return 1
}

# click_client WINDOW X Y: a left click at a point of the window's client area.
click_client() {
  local x y w h
  read -r x y w h < <(window_geometry "$1")
  xdotool mousemove $((x + $2)) $((y + $3)) click 1
}

# drag FROM_X FROM_Y DX DY: presses the left button, moves in ten steps and releases. The pauses
# pace the pointer as a hand does, so that each step arrives as a motion of its own; the checks
# after a drag wait for its effect.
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
}

# check_every_setting: both lists, both scroll bars, the nudges and stay on top on and off, each
# seen to take. The script defines click_panel X Y (a click on the control panel $main as its
# session gives one) and sets $view.
check_every_setting() {
  local x y nudge name bx by dx dy
  check_redrawn "a new thickness is drawn" 257 18 Down Return
  check_redrawn "a new radius is drawn" 400 18 Down Return
  check_redrawn "the first scroll bar turns a line" 612 47
  check_redrawn "the second scroll bar turns a line" 612 70
  read -r x y < <(client_pos "$view")
  for nudge in "Up 171 97 0 -1" "Down 171 123 0 1" "Left 125 109 -1 0" "Right 215 109 1 0"; do
    read -r name bx by dx dy <<<"$nudge"
    click_panel "$bx" "$by"
    x=$((x + dx)) y=$((y + dy))
    check_until "$name moves the overlay" "$x $y" client_pos "$view"
  done
  click_panel 474 109
  check_until "Stay on top ticked" yes has_state "$main" _NET_WM_STATE_ABOVE
  click_panel 474 109
  check_until "Stay on top unticked" no has_state "$main" _NET_WM_STATE_ABOVE
}
# check_redrawn DESCRIPTION X Y KEY...: a click on the panel (and keys), after which the overlay
# shows another picture.
check_redrawn() {
  local name=$1 x=$2 y=$3 before
  shift 3
  before=$(picture "$view")
  [ -n "$before" ] || { fail "$name: no picture of the overlay before"; return; }
  click_panel "$x" "$y"
  [ $# -eq 0 ] || xdotool key "$@"
  wait_until 5 yes picture_is_not "$before" >/dev/null
  check_differs "$name" "$(picture "$view")" "$before"
}
picture_is_not() { local now; now=$(picture "$view"); [ -n "$now" ] && [ "$now" != "$1" ] && echo yes || echo no; }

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
  wait_until 5 "$least_w $least_h" client_size "$view"
  read -r x y w h < <(window_geometry "$view")
  check "the top left corner dragged far in stops at the smallest size" "$w $h" "$least_w $least_h"
  check "the opposite corner stays where it was" "$((x + w)) $((y + h))" "$((vx + vw)) $((vy + vh))"
  title=$(pixel $((x + w / 2)) $((y + 6)))
  check_differs "the smallest overlay shows its caption" "$title" "$ground" 240,240,240
  check_differs "the smallest overlay shows its close box" \
    "$(pixel $((x + w - 6 - side + side / 2)) $((y + 6 + side / 2)))" "$title"
  xdotool mousemove $((x + w - 6 - side + side / 2)) $((y + 6 + side / 2)) click 1
  check_until "the close box of the smallest overlay hides it" IsUnMapped mapped "$view"
  click_client "$panel" 60 18   # "Show mask window"
  wait_until 5 IsViewable mapped "$view"
  check_until "shown again at its smallest size" "$x $y $w $h" window_geometry "$view"
  drag $((x + 1)) $((y + 1)) $((w - vw)) $((h - vh))
  check_until "the corner dragged out gives place and size back" "$vx $vy $vw $vh" window_geometry "$view"
  read -r x y w h < <(window_geometry "$view")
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
    wait_until 5 "$want" client_size "$view"
    read -r x y w h < <(window_geometry "$view")
    check "the $edge edge dragged far in stops at the smallest size" "$w $h" "$want"
    case $edge in
      left) drag $((x + 1)) $((y + h / 2)) $((w - vw)) 0 ;;
      right) drag $((x + w - 2)) $((y + h / 2)) $((vw - w)) 0 ;;
      top) drag $((x + w / 2)) $((y + 1)) 0 $((h - vh)) ;;
      bottom) drag $((x + w / 2)) $((y + h - 2)) 0 $((vh - h)) ;;
    esac
    check_until "the overlay grows back after the $edge edge" "$vx $vy $vw $vh" window_geometry "$view"
  done
}

# press_alt_e PANEL PID: presses Alt+E on the control panel and sets $exit_code to the program's
# exit code ("timeout" when it goes on). Not in a subshell: only the script can wait for its child.
press_alt_e() {
  xdotool windowactivate --sync "$1" 2>/dev/null
  xdotool key alt+e
  exit_code=timeout
  wait_until 5 no holds kill -0 "$2" || return 0
  wait "$2"
  exit_code=$?
  forget_pid "$2"
}

# forget_pid PID: takes an ended process out of the list that stop_x ends, so that a new process
# given the same number is not ended in its place.
forget_pid() {
  local i
  for i in "${!x_pids[@]}"; do [ "${x_pids[i]}" = "$1" ] && unset 'x_pids[i]'; done
  x_pids=("${x_pids[@]}")
}

# start_trevasc PROGRAM [SECONDS]: starts the program and waits until its control panel shows and
# the window manager (if one runs) has framed it; sets $pid and $main (the panel's X window). The
# script fails when the panel does not appear. Settings of the environment go before the call:
# `QT_SCALE_FACTOR=2 start_trevasc ...`.
# A program built for another processor runs under the emulator that TREVASC_EMULATOR names.
start_trevasc() {
  ${TREVASC_EMULATOR:+"$TREVASC_EMULATOR"} "$1" &
  pid=$!
  x_pids+=($pid)
  main=$(timeout "${2:-10}" xdotool search --sync --all --onlyvisible --pid "$pid" --name '^Trevasc \(v1\.0\)$' | head -n1)
  [ -n "$main" ] || { echo "FAIL: the control panel did not appear"; exit 1; }
  [ "$(wm_running)" = no ] || [ "${wm_announces_frames:-yes}" = no ] || wait_until 5 yes framed "$main" ||
    { echo "FAIL: the window manager did not frame the control panel"; exit 1; }
}
# program_window TITLE: the window of the program started last ($pid) with that title. By the
# program's own process, not by the title alone: mutter draws frames in a client of its own whose
# frame windows carry their client's title.
program_window() { xdotool search --all --pid "$pid" --name "$1" 2>/dev/null | head -n1; }
# client_window CLIENT TITLE: the first visible window with that title whose WM_CLASS instance
# begins with CLIENT (display, xmessage): the other programs, which name no process.
client_window() {
  local w
  for w in $(xdotool search --onlyvisible --name "$2" 2>/dev/null); do
    xprop -id "$w" WM_CLASS 2>/dev/null | grep -q "= \"$1" && { echo "$w"; return 0; }
  done
}
# client_shown CLASS TITLE: "yes" once there is such a window (a condition for wait_until).
client_shown() { [ -n "$(client_window "$1" "$2")" ] && echo yes || echo no; }
# framed ID: "yes" once the window manager has put its frame round the window.
framed() { [ -n "$(frame_extents "$1")" ] && echo yes || echo no; }

# stop_trevasc: ends the program started last ($pid) and forgets it.
stop_trevasc() {
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  forget_pid "$pid"
}

# ground_window WxH: a solid window at the top left beneath everything, kept below: compositing
# window managers paint a desktop of their own, so see-through pixels are compared with this
# window's colour, $ground. Sets $ground_id.
ground=60,140,90
ground_window() {
  display -title ground -geometry +0+0 -size "$1" 'xc:#3c8c5a' >/dev/null 2>&1 &
  x_pids+=($!)
  # (Not xdotool's --sync: it stops at an X error when a window it found goes, as the image viewer's
  # short-lived ones do.)
  # 20 s: in a Debian 13 root made a moment before, beside five other tests starting, it took
  # longer than 10 s once.
  wait_until 20 yes client_shown display '^ground$' || { echo "FAIL: the ground window did not appear"; exit 1; }
  ground_id=$(client_window display '^ground$')
  [ "$(wm_running)" = yes ] || return 0
  wmctrl -i -r "$ground_id" -b add,below
  wait_until 5 yes has_state "$ground_id" _NET_WM_STATE_BELOW || { echo "FAIL: the ground window is not kept below"; exit 1; }
}

# check_drags VIEW CAPTION: drags by a line (line 2, right of the centre) and by the caption
# follow the pointer exactly. CAPTION is the overlay's caption height; the drags are the
# session's own (xdotool here, the compositor's input on Wayland).
check_drags() {
  local vx vy vw vh
  read -r vx vy vw vh < <(window_geometry "$1")
  drag $((vx + 4 + 250)) $((vy + 4 + $2 + 123)) 50 40
  check_until "dragging a line moves the overlay with the pointer" "$((vx + 50)) $((vy + 40)) $vw $vh" window_geometry "$1"
  read -r vx vy vw vh < <(window_geometry "$1")
  drag $((vx + 40)) $((vy + 4 + $2 / 2)) -60 30
  check_until "dragging the caption moves the overlay with the pointer" "$((vx - 60)) $((vy + 30)) $vw $vh" window_geometry "$1"
}

source "$(dirname "${BASH_SOURCE[0]}")/../../report.sh"

# What the screen showed at the first failure of a check.
on_first_failure() {
  shot "${TMPDIR:-/tmp}/trevasc-realwindow-failure-$$.png" 2>/dev/null &&
    echo "     screenshot: ${TMPDIR:-/tmp}/trevasc-realwindow-failure-$$.png"
}

# The X tools the real-window tests drive and read the screen with.
require_x_tools() { require_tools xdotool xprop xwininfo import display wmctrl dbus-daemon xmessage; }
