# Shared by the Windows real-window scripts: a private X server with openbox, the program started
# under Wine, and where a window is. Source it after report.sh; the scripts set $wine, $program
# and a $pids list that their EXIT trap ends.

# start_display [XVFB-OPTION...]: Xvfb at 1280 x 1024 with openbox; sets DISPLAY.
start_display() {
  local fifo display
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp "$@" 3>"$fifo" >/dev/null 2>&1 &
  pids+=($!)
  read -r display <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$display"
  openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 0.5
}

# start_program [SECONDS]: starts the program under Wine and waits until its control panel shows;
# sets $program_pid and $main (the panel's X window). The script fails when it does not appear.
start_program() {
  "$wine" "$program" >/dev/null 2>&1 &
  program_pid=$!
  pids+=($program_pid)
  main=$(timeout "${1:-20}" xdotool search --sync --onlyvisible --name '^Trevasc \(v1\.0\)$' | head -n1)
  [ -n "$main" ] || { echo "FAIL: the control panel did not appear"; exit 1; }
  sleep 0.5
}

geometry() {  # client area on the screen: X Y W H
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /^  Width/{w=$2} /^  Height/{h=$2} END{print x, y, w, h}'
}

# end_with_alt_e: presses Alt+E on the control panel and sets $code to the program's exit code
# ("timeout" when it goes on). On a busy machine the window manager may hand the focus over late
# and the key goes nowhere: the panel is activated again and the key pressed again, as a person
# would. Not in a subshell: only the script can wait for its child.
end_with_alt_e() {
  local attempt i
  code=timeout
  for attempt in 1 2 3; do
    xdotool windowactivate --sync "$main" 2>/dev/null
    for i in $(seq 20); do [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ] && break; sleep 0.1; done
    sleep 0.3
    xdotool key alt+e
    for i in $(seq 50); do
      if ! kill -0 "$program_pid" 2>/dev/null; then wait "$program_pid"; code=$?; return; fi
      sleep 0.1
    done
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
