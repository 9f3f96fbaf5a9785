#!/usr/bin/env bash
# The installed program, as a clinic's operators meet it: started without a
# database it waits in its first-run window (offscreen); on a virtual screen
# an operator (a real account of the group ziriru) makes a new database
# through that window with the keyboard, Admin logs in with the password
# just chosen and the main window opens; a second operator of the group logs
# in on the same data (the login writes to the database) and an account
# outside the group reads none of it. Run by scripts/package-test.sh after
# the package is installed; the data goes to a folder of its own made as
# /var/lib/ziriru is (ZIRIRU_DATA), never to /var/lib/ziriru itself.
set -euo pipefail

program=/usr/bin/ziriru
title="朗瑞专业婴幼儿体格生长发育测评软件"
password="Clinic-2026!"
work=$(mktemp -d)
chmod 755 "$work"
xvfb_pid=""
program_pid=""
# The accounts this run makes: two operators of the group, one outside it.
first=zrtest-first
second=zrtest-second
outsider=zrtest-outsider
made_users=()
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    for u in "${made_users[@]}"; do
        pkill -KILL -u "$u" 2>/dev/null || true
        userdel "$u" 2>/dev/null || true
    done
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

step "accounts: $first and $second in the group ziriru, $outsider outside it"
mkdir -p "$work/home"
chmod 755 "$work/home"
for u in "$first" "$second" "$outsider"; do
    userdel "$u" 2>/dev/null || true
    useradd --home-dir "$work/home/$u" --create-home --shell /bin/sh --user-group "$u"
    made_users+=("$u")
done
usermod -a -G ziriru "$first"
usermod -a -G ziriru "$second"
# The clinic's data folder, made as the package makes /var/lib/ziriru.
data="$work/clinic"
mkdir "$data"
chown root:ziriru "$data"
chmod 2775 "$data"

# Runs the installed program as an account on the virtual screen.
start_as() {
    local user=$1 log=$2
    runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$work/home/$user" USER="$user" DISPLAY="$DISPLAY" \
        ZIRIRU_DATA="$data" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 "$program" >"$log" 2>&1 &
    program_pid=$!
}
stop_program() {
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
}
focus() {
    timeout 10 xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    sleep 0.5
}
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
# Admin logs in through the login window: the code box has the focus;
# Enter to the password, Enter to "确定", Enter.
log_in() {
    local log=$1
    wait_for 20 xdotool search --onlyvisible --name "$title" || { cat "$log" >&2; fail "no login window"; }
    focus "$(xdotool search --onlyvisible --name "$title" | head -n 1)"
    xdotool key ctrl+a
    xdotool type --delay 30 "Admin"
    xdotool key Return
    xdotool type --delay 30 "$password"
    xdotool key Return Return
    wait_for 20 main_open || { cat "$log" >&2; fail "Admin could not log in with the password chosen"; }
}

step "on a virtual screen: $first makes a new database through the first-run window, then logs in"
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
wait_for 10 xdotool getmouselocation || fail "the virtual screen did not start"
start_as "$first" "$work/first.log"
wait_for 20 xdotool search --onlyvisible --name "首次使用" || { cat "$work/first.log" >&2; fail "no first-run window"; }
focus "$(xdotool search --onlyvisible --name "首次使用" | head -n 1)"
# The focus starts in the first password box; Enter presses "确定".
xdotool type --delay 30 "$password"
xdotool key Tab
xdotool type --delay 30 "$password"
xdotool key Return
wait_for 30 test -s "$data/ZIRiru.mdb" || { cat "$work/first.log" >&2; fail "no database after \"确定\""; }
# The template is copied once the database is there.
wait_for 10 test -f "$data/CPReport.fr3" || fail "the report template was not put into the data folder"
log_in "$work/first.log"
step "Admin logged in as $first; the main window is open"
stop_program

step "what $first made is the group's alone (rw-rw----, group ziriru)"
for f in ZIRiru.mdb CPReport.fr3 ZIRiru.log; do
    [ -f "$data/$f" ] || fail "no $f in the data folder"
done
while read -r f; do
    mode=$(stat -c '%a %U:%G' "$f")
    [ "$mode" = "660 $first:ziriru" ] || fail "$f is $mode, not 660 $first:ziriru"
done < <(find "$data" -mindepth 1)
grep -q "start: $program" "$data/ZIRiru.log" || fail "the log in the data folder has no start line"
[ ! -e /usr/bin/ZIRiru.log ] || fail "a log was written beside the program"

step "$second, of the same group, logs in on that database (the login writes to it)"
start_as "$second" "$work/second.log"
log_in "$work/second.log"
step "Admin logged in as $second; the main window is open"
stop_program
[ "$(grep -c "start: $program" "$data/ZIRiru.log")" -ge 2 ] || fail "$second's start is not in the shared log"
[ "$(stat -c '%a' "$data/ZIRiru.mdb")" = 660 ] || fail "ZIRiru.mdb is $(stat -c '%a' "$data/ZIRiru.mdb") after $second"

step "$outsider, outside the group, reads nothing of it"
while read -r f; do
    if runuser -u "$outsider" -- head -c 1 "$f" >/dev/null 2>&1; then
        fail "$outsider can read $f"
    fi
done < <(find "$data" -mindepth 1 -type f)
step "the data folder's files are the group's alone"
