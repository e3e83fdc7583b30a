# Shared by the Windows real-window scripts: a private X server with openbox, the program started
# under Wine, and a click as Wine takes it; the X helpers and the report come from the X session's
# library. The scripts set $wine, $program and a $pids list that their EXIT trap ends.
source "$(dirname "${BASH_SOURCE[0]}")/../linux/xsession.sh"

# start_display [XVFB-OPTION...]: Xvfb at 1280 x 1024 with openbox, their ids added to $pids;
# sets DISPLAY. Both run in sessions of their own, so that the Wine tests' fixture can keep its
# display after its script has ended. Seen under load: openbox could not open the display that
# Xvfb had announced, three times on the same number (measured: X servers whose files are not in
# this /tmp, another mount namespace's, answer on abstract sockets, which clients try first).
# Each attempt's server is kept until the end, so that the next one takes another number; the
# script fails after the third.
start_display() {
  local attempt fifo display log xvfb wm tried=()
  log=$(mktemp)
  for attempt in 1 2 3; do
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp "$@" 3>"$fifo" >"$log" 2>&1 </dev/null &
    xvfb=$!
    read -r display <"$fifo"
    rm -f "$fifo"
    if [ -n "$display" ]; then
      export DISPLAY=":$display"
      setsid openbox >>"$log" 2>&1 </dev/null &
      wm=$!
      if wait_until 10 yes wm_running; then
        pids+=("$xvfb" "$wm")
        rm -f "$log"
        end_tried_servers
        return 0
      fi
      kill "$wm" 2>/dev/null
      wait "$wm" 2>/dev/null
    fi
    echo "# attempt $attempt: no X server with openbox${display:+ on :$display}:"
    sed 's/^/#   /' "$log"
    tried+=("$xvfb")
  done
  rm -f "$log"
  end_tried_servers
  echo "FAIL: no X server with openbox could be started"
  exit 1
}
# end_tried_servers: ends the servers of start_display's failed attempts ($tried).
end_tried_servers() {
  local pid
  for pid in "${tried[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
}

# start_program [SECONDS]: starts the program under Wine and waits until its control panel shows
# in the window manager's frame; sets $program_pid and $main (the panel's X window). The script
# fails when it does not appear.
start_program() {
  "$wine" "$program" >/dev/null 2>&1 &
  program_pid=$!
  pids+=($program_pid)
  main=$(timeout "${1:-20}" xdotool search --sync --onlyvisible --name '^Trevasc \(v1\.0\)$' | head -n1)
  [ -n "$main" ] || { echo "FAIL: the control panel did not appear"; exit 1; }
  wait_until 5 yes framed "$main" || { echo "FAIL: the window manager did not frame the control panel"; exit 1; }
}

# click_at X Y: a left click there, paced as Wine takes a hand's click (a press it sees apart from
# the move, a release after it).
click_at() { xdotool mousemove "$1" "$2" sleep 0.1 mousedown 1 sleep 0.05 mouseup 1; }

# end_with_alt_e: presses Alt+E on the control panel and sets $code to the program's exit code
# ("timeout" when it goes on). On a busy machine the window manager may hand the focus over late
# and the key goes nowhere: the panel is activated again and the key pressed again, as a person
# would. Not in a subshell: only the script can wait for its child.
end_with_alt_e() {
  local attempt
  code=timeout
  for attempt in 1 2 3; do
    xdotool windowactivate --sync "$main" 2>/dev/null
    wait_until 2 "$main" xdotool getactivewindow
    # Wine takes the focus on the window manager's news a moment later, and shows it nowhere
    # that X can read.
    sleep 0.3
    xdotool key alt+e
    if wait_until 5 no holds kill -0 "$program_pid" >/dev/null; then
      wait "$program_pid"
      code=$?
      return
    fi
  done
}

# use_prefix_copy: the rest of the script runs in a copy of the test prefix in a new folder $work,
# so that what it changes stays out of the shared prefix. Its EXIT trap ends the processes in
# $pids and the copy's wineserver, and removes the folder.
use_prefix_copy() {
  work=$(mktemp -d)
  trap end_prefix_copy EXIT
  cp -a "$WINEPREFIX" "$work/prefix"
  export WINEPREFIX=$work/prefix
}
end_prefix_copy() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wineserver -k 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
