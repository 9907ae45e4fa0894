#!/usr/bin/env bash
# The real program in a real window (run under xvfb-run): a save onto a nearly full
# disk reports the file that did not fit and leaves no truncated copy, and SIGTERM at
# the results window ends the program with its working files gone.
# Usage: window_faults.sh PROGRAM SCREENSHOT_FOLDER    (needs root to mount the disk)
set -euo pipefail
program=$1
shots=$2
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root to mount a small file system"; exit 77; }
mkdir -p "$shots"
work=$(mktemp -d)
out=$work/out
mkdir -p "$work/temp" "$work/home" "$out"
mount -t tmpfs -o size=3m tmpfs "$out"
pid=
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
    umount -l "$out" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    import -window root "$shots/failure.png" || true
    tail -n 40 "$work/program.log"
    exit 1
}

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
wait_for() {
    for _ in $(seq 1 150); do
        local w
        w=$(visible "$1") && [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}

# The system's D-Bus library keeps a buffer to the end; that is not ours to report.
echo "leak:libdbus-1.so" >"$work/lsan.supp"
export LSAN_OPTIONS=suppressions=$work/lsan.supp
TEMP=$work/temp HOME=$work/home XDG_CONFIG_HOME=$work/home "$program" >"$work/program.log" 2>&1 &
pid=$!
main=$(wait_for '^Tarnwick$') || fail "no main window"
sleep 1
xdotool mousemove --window "$main" 400 264 click 1 # "Load Sample/Example Files"
# Whether to open the sample folder is asked in a second "Tarnwick" window; on a busy
# machine it comes late, and a key pressed before it would go to the main window.
tarnwick_windows() { xdotool search --onlyvisible --name '^Tarnwick$' 2>/dev/null | wc -l; }
for _ in $(seq 1 300); do [ "$(tarnwick_windows)" -ge 2 ] && break; sleep 0.1; done
[ "$(tarnwick_windows)" -ge 2 ] || fail "no question about the sample folder"
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Tarnwick$' | grep -vx "$main" | head -1)"
sleep 0.3
xdotool key Escape # no, do not open the sample folder
for _ in $(seq 1 300); do [ "$(tarnwick_windows)" -eq 1 ] && break; sleep 0.1; done
xdotool mousemove --window "$main" 268 298 click 1 # "Start Reducing"
for _ in $(seq 1 300); do
    [ -z "$(xdotool search --onlyvisible --name '^Tarnwick$' 2>/dev/null | grep -x "$main")" ] && break
    sleep 0.1
done
sleep 1
results=$(wait_for '^Tarnwick$') || fail "no results window"
[ "$results" != "$main" ] || fail "the main window is still shown"
run=$(ls -d "$work"/temp/tarnwick-* 2>/dev/null | head -1)
[ -n "$run" ] || fail "no private run folder in TEMP"
[ "$(ls "$run" | grep -c '^qarnel')" -eq 6 ] || fail "expected six working files"

# All but about 40 KB of the small disk taken: the noise sample (57 KB) cannot fit.
free=$(df --output=avail -B1 "$out" | tail -1)
head -c $((free - 40 * 1024)) /dev/zero >"$out/filler" || true
xdotool mousemove --window "$results" 242 251 click 1 # the output folder field
xdotool key ctrl+a
xdotool type --delay 20 "$out/"
sleep 0.3
xdotool mousemove --window "$results" 400 294 click 1 # "Save Results"
error=$(wait_for '^Application Error$') || fail "no error box"
sleep 0.5
import -window root "$shots/disk-full-save.png"
xdotool key Return
done_box=$(wait_for '^Tarnwick$') || true
sleep 0.5
import -window root "$shots/disk-full-done.png"
xdotool key Return
sleep 0.5

ls -la "$out"
[ ! -e "$out/photo-grain-noise-reduced.tga" ] || fail "the copy that did not fit has a name"
ls -a "$out" | grep -q '\.part$' && fail "a temporary copy was left behind"
for name in dialog-panel-24bit floor-tiles-16bit-rle icon-strip-palette sprite-ball-32bit-alpha \
    terrain-heightmap-gray; do
    saved=$out/$name-reduced.tga
    [ -s "$saved" ] || fail "$saved missing"
    same=no
    for working in "$run"/qarnel*; do cmp -s "$working" "$saved" && same=yes; done
    [ "$same" = yes ] || fail "$saved is no whole copy of a working file"
done

# SIGTERM at the results window: the program ends by itself, its run folder gone.
import -window root "$shots/before-sigterm.png"
kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "still running 10 s after SIGTERM"
wait "$pid" && status=0 || status=$?
pid=
import -window root "$shots/after-sigterm.png"
[ "$status" -eq 0 ] || fail "ended with status $status"
[ -z "$(ls -A "$work/temp")" ] || fail "left in TEMP: $(ls -A "$work/temp")"
echo "disk-full save and SIGTERM held; screenshots in $shots"
