#!/usr/bin/env bash
# The soak on the Raspberry Pi's desktop: labwc on Wayland (headless), the soak's windows real ones
# through Xwayland (Qt's X11 platform), where the overlay takes the path that labwc's window
# manager asks for. A short run: the long ones run offscreen (soak.linux).
# Usage: labwc.sh PATH/TO/soak ACTIONS
set -u
usage="usage: labwc.sh PATH/TO/soak ACTIONS"
soak=${1:?$usage}
actions=${2:?$usage}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../realwindow/linux/xsession.sh"
source "$here/../realwindow/wayland/session.sh"

start_wayland labwc 1280 720
echo "# session: labwc on Wayland, Xwayland display $DISPLAY"
QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 "$soak" "$actions" >"$x_tmp/soak.log" 2>&1
code=$?
sed 's/^/# /' "$x_tmp/soak.log"
check "the soak of $actions actions under labwc ends with exit code 0" "$code" 0
check "the soak says it passed" "$(grep -c "^soak: PASS $actions actions" "$x_tmp/soak.log")" 1
end_report "under labwc"
