# Sourced by the package tests, after tests/realwindow/linux/xsession.sh.

# check_installed_program PROGRAM DESKTOP_FILE: the installed program on the X server of start_x:
# the control panel appears, the window manager can match it to its desktop entry, it carries
# the icon, and Alt+E ends it with exit code 0.
check_installed_program() {
  local program=$1 desktop=$2
  start_trevasc "$program"
  check "the window's class is the desktop entry's StartupWMClass" \
    "$(xprop -id "$main" WM_CLASS | sed 's/.*, "\(.*\)"/\1/')" "$(sed -n 's/^StartupWMClass=//p' "$desktop")"
  # Qt hands the window manager the sizes up to 48 px.
  check "the window carries the icon" \
    "$(xprop -id "$main" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')" \
    "Icon (16 x 16) Icon (24 x 24) Icon (32 x 32) Icon (48 x 48) "
  press_alt_e "$main" $pid
  check "Alt+E ends the installed program with exit code 0" "$exit_code" 0
}
