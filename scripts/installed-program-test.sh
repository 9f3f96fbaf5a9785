#!/usr/bin/env bash
# The installed program, as a clinic's operator meets it: started without a
# database it waits in its first-run window (offscreen); on a virtual screen
# a new database is made through that window with the keyboard, Admin logs
# in with the password just chosen and the main window opens. Run by
# scripts/package-test.sh after the package is installed; the data goes to
# a folder of its own (ZIRIRU_DATA), never to /var/lib/ziriru.
set -euo pipefail

program=/usr/bin/ziriru
title="朗瑞专业婴幼儿体格生长发育测评软件"
password="Clinic-2026!"
work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' TERM INT
fail() {
    echo "installed program: $*" >&2
    exit 1
}
step() { echo "installed program: $*"; }

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 5))); do
        if "$@" >/dev/null 2>&1; then return 0; fi
        sleep 0.2
    done
    return 1
}

step "offscreen without a database: it waits in its first-run window and makes nothing"
export ZIRIRU_DATA="$work/offscreen"
QT_QPA_PLATFORM=offscreen "$program" >"$work/offscreen.log" 2>&1 &
program_pid=$!
sleep 4
kill -0 "$program_pid" 2>/dev/null || { cat "$work/offscreen.log" >&2; fail "ended instead of waiting in its first-run window"; }
[ ! -e "$ZIRIRU_DATA/ZIRiru.mdb" ] || fail "a database was made without being asked for"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""

step "on a virtual screen: a new database through the first-run window, then the login"
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
wait_for 10 xdotool getmouselocation || fail "the virtual screen did not start"
export ZIRIRU_DATA="$work/screen"
QT_QPA_PLATFORM=xcb "$program" >"$work/screen.log" 2>&1 &
program_pid=$!

wait_for 20 xdotool search --onlyvisible --name "首次使用" || { cat "$work/screen.log" >&2; fail "no first-run window"; }
window=$(xdotool search --onlyvisible --name "首次使用" | head -n 1)
timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.5
# The focus starts in the first password box; Enter presses "确定".
xdotool type --delay 30 "$password"
xdotool key Tab
xdotool type --delay 30 "$password"
xdotool key Return
wait_for 30 test -s "$ZIRIRU_DATA/ZIRiru.mdb" || { cat "$work/screen.log" >&2; fail "no database after \"确定\""; }
[ -f "$ZIRIRU_DATA/CPReport.fr3" ] || fail "the report template was not put into the data folder"

wait_for 20 xdotool search --onlyvisible --name "$title" || { cat "$work/screen.log" >&2; fail "no login window"; }
login=$(xdotool search --onlyvisible --name "$title" | head -n 1)
timeout 10 xdotool windowfocus --sync "$login" 2>/dev/null || xdotool windowfocus "$login"
sleep 0.5
# The code box has the focus: Admin, Enter to the password, Enter to "确定", Enter.
xdotool key ctrl+a
xdotool type --delay 30 "Admin"
xdotool key Return
xdotool type --delay 30 "$password"
xdotool key Return Return
# The main window fills the screen; the login window is far smaller.
main_open() {
    local w
    for w in $(xdotool search --onlyvisible --name "$title"); do
        local width
        width=$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
        [ "${width:-0}" -ge 900 ] && return 0
    done
    return 1
}
wait_for 20 main_open || { cat "$work/screen.log" >&2; fail "Admin could not log in with the password chosen"; }
step "Admin logged in; the main window is open"
