#!/usr/bin/env bash
# The real program in a real window (run under xvfb-run), walked as a user does: load
# the samples, reduce, save, "< Back", reduce again, close. Each step must leave the
# windows and files as the user expects; the screenshots land in SHOTS to be looked at.
# Usage: window_walk.sh PROGRAM SHOTS
set -euo pipefail
program=$1
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$shots"; mkdir -p "$shots"
work=$(mktemp -d)
mkdir -p "$work/temp" "$work/home" "$work/out"
out=$work/out
pid=
trap '[ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; import -window root "$shots/failure.png" || true; tail -n 40 "$work/program.log"; exit 1; }
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
wait_for() { for _ in $(seq 1 150); do local w; w=$(visible "$1") && [ -n "$w" ] && { echo "$w"; return 0; }; sleep 0.1; done; return 1; }
count() { xdotool search --onlyvisible --name '^Tarnwick$' 2>/dev/null | wc -l; }
wait_count() { for _ in $(seq 1 300); do [ "$(count)" -eq "$1" ] && return 0; sleep 0.1; done; return 1; }
# Settled, with the mouse out of the way so no hover colour differs between runs.
shot() { sleep 0.7; xdotool mousemove 1000 750; sleep 0.3; import -window root "$shots/$1.png"; }
# The system's D-Bus library keeps a buffer to the end; that is not ours to report.
echo "leak:libdbus-1.so" >"$work/lsan.supp"
export LSAN_OPTIONS=suppressions=$work/lsan.supp
TEMP=$work/temp HOME=$work/home XDG_CONFIG_HOME=$work/home "$program" >"$work/program.log" 2>&1 &
pid=$!
main=$(wait_for '^Tarnwick$') || fail "no main window"
sleep 1
xdotool mousemove --window "$main" 400 264 click 1 # "Load Sample/Example Files"
wait_count 2 || fail "no sample folder question"
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Tarnwick$' | grep -vx "$main" | head -1)"
sleep 0.3
xdotool key Escape
wait_count 1 || fail "question stays"
shot 1-main-with-samples
xdotool mousemove --window "$main" 268 298 click 1 # "Start Reducing"
for _ in $(seq 1 300); do [ -z "$(xdotool search --onlyvisible --name '^Tarnwick$' 2>/dev/null | grep -x "$main")" ] && break; sleep 0.1; done
sleep 1
results=$(wait_for '^Tarnwick$') || fail "no results window"
[ "$results" != "$main" ] || fail "main still shown"
xdotool mousemove --window "$results" 242 251 click 1 # output folder field
xdotool key ctrl+a
xdotool type --delay 20 "$out/"
shot 2-results
xdotool mousemove --window "$results" 400 294 click 1 # "Save Results"
wait_count 2 || fail "no Done box"
shot 3-saved
xdotool key Return
wait_count 1 || fail "Done box stays"
[ "$(ls "$out" | grep -c -- '-reduced.tga$')" -eq 6 ] || fail "expected six saved files: $(ls $out)"
xdotool mousemove --window "$results" 130 294 click 1 # "< Back"
for _ in $(seq 1 300); do [ -n "$(xdotool search --onlyvisible --name '^Tarnwick$' 2>/dev/null | grep -x "$main")" ] && break; sleep 0.1; done
[ "$(visible '^Tarnwick$')" = "$main" ] || fail "main window not back"
[ -z "$(ls -A "$work/temp")" ] || fail "back left $(ls -A "$work/temp")"
shot 4-back
xdotool mousemove --window "$main" 268 298 click 1 # "Start Reducing" again
for _ in $(seq 1 300); do [ -z "$(xdotool search --onlyvisible --name '^Tarnwick$' 2>/dev/null | grep -x "$main")" ] && break; sleep 0.1; done
sleep 1
results2=$(wait_for '^Tarnwick$') || fail "no results window again"
shot 5-results-again
python3 "$here/close_window.py" "$results2"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "still running after close"
wait "$pid" && status=0 || status=$?
pid=
shot 6-closed
[ "$status" -eq 0 ] || fail "ended with status $status"
[ -z "$(ls -A "$work/temp")" ] || fail "close left $(ls -A "$work/temp")"
echo "walk held; screenshots in $shots"
