#!/usr/bin/env bash
# The real program in real windows (run under xvfb-run), past the faults of
# window_faults.sh:
#  - a folder scan during a run leaves it busy: "Clear List" after the scan is held off;
#  - saving over the user's own files moves them to the trash, a second save too;
#  - a read-only output folder gives one box and no "Done.";
#  - a lost display connection mid-run leaves no run folder in TEMP;
#  - kill -9 during a save leaves nothing but whole copies in the output folder.
# Usage: window_save_faults.sh PROGRAM SCREENSHOT_FOLDER   (needs root to mount a disk)
set -euo pipefail
program=$1
shots=$2
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root to mount a read-only file system"; exit 77; }
command -v convert >/dev/null || { echo "SKIP: needs ImageMagick's convert"; exit 77; }
mkdir -p "$shots"
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
    umount -l "$work/ro" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    import -window root "$shots/failure.png" || true
    tail -n 40 "$work/program.log" 2>/dev/null || true
    exit 1
}

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
wait_for() {
    for _ in $(seq 1 300); do
        local w
        w=$(visible "$1" | head -1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}
count() { visible "$1" | wc -l; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
# Keys go to the window that has the focus: on a busy machine a box comes late, so it is
# waited for and given the focus before a key is pressed. Usage: focus_box_beside OWNER WHAT
focus_box_beside() {
    for _ in $(seq 1 300); do [ "$(count '^Tarnwick$')" -ge 2 ] && break; sleep 0.1; done
    local box
    box=$(visible '^Tarnwick$' | grep -vx "$1" | head -1)
    [ -n "$box" ] || fail "no $2"
    xdotool windowfocus --sync "$box"
}

echo "leak:libdbus-1.so" >"$work/lsan.supp"
export LSAN_OPTIONS=suppressions=$work/lsan.supp

# A program folder of its own, so its samples can be what each check needs.
prog=$work/prog
mkdir -p "$prog/Samples" "$work/more" "$work/data"
cp "$program" "$prog/tarnwick"
convert -size 6000x6000 gradient:red-blue -depth 8 -type TrueColor "$work/big.tga"
convert -size 8x8 xc:green -depth 8 -type TrueColor "$work/small.tga"
cp "$work/small.tga" "$work/more/scanned.tga"
# A long file costs no disk: a true-colour TGA header, then 1.7 GB of black, sparse.
long_tga() {
    printf '\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\xc0\x5d\xc0\x5d\x18\x00' >"$1"
    truncate -s $((18 + 24000 * 24000 * 3)) "$1"
}
samples() {
    rm -f "$prog"/Samples/*
    "$@"
}
long_run_samples() {
    long_tga "$prog/Samples/a-long.tga"
    ln "$work/small.tga" "$prog/Samples/b.tga"
    ln "$work/small.tga" "$prog/Samples/c.tga"
}

# Starts the program with a fresh TEMP and settings, loads the samples and starts the run.
start_run() {
    rm -rf "$work/temp" "$work/home"
    mkdir -p "$work/temp" "$work/home"
    TEMP=$work/temp HOME=$work/home XDG_CONFIG_HOME=$work/home XDG_DATA_HOME=$work/data \
        "$prog/tarnwick" >"$work/program.log" 2>&1 &
    pid=$!
    main=$(wait_for '^Tarnwick$') || fail "no main window"
    sleep 1
    click "$main" 400 264 # "Load Sample/Example Files"
    focus_box_beside "$main" "question about the sample folder"
    sleep 0.3
    xdotool key Escape # no, do not open the sample folder
    for _ in $(seq 1 300); do [ "$(count '^Tarnwick$')" -eq 1 ] && break; sleep 0.1; done
    click "$main" 268 298 # "Start Reducing"
}
wait_for_results() {
    # The long sample takes a minute or more of the sanitized converter on a busy machine.
    for _ in $(seq 1 3000); do
        [ -z "$(visible '^Tarnwick$' | grep -x "$main")" ] && break
        [ "$(count '^Application Error$')" -eq 0 ] || fail "an error box during the run"
        sleep 0.1
    done
    sleep 1
    results=$(wait_for '^Tarnwick$') || fail "no results window"
    [ "$results" != "$main" ] || fail "the main window is still shown"
}
end_program() {
    kill -TERM "$pid"
    wait "$pid" || true
    pid=
}

# 1. While the first, long file is reduced: a folder scan, then "Clear List". The run
# keeps its list and reduces all three files.
samples long_run_samples
start_run
sleep 0.5
click "$main" 400 230 # "Add All TGA File(s) In Folder"
focus_box_beside "$main" "question for the extension"
sleep 0.2
import -window root "$shots/scan-extension.png"
xdotool key Return # the extension "tga"
browser=$(wait_for '^Please select folder:$') || fail "no folder browser"
xdotool windowfocus --sync "$browser"
sleep 0.3
xdotool type --delay 5 "$work/more"
import -window root "$shots/scan-folder.png"
xdotool key Return
for _ in $(seq 1 300); do [ -z "$(visible '^Please select folder:$')" ] && break; sleep 0.1; done
[ -z "$(visible '^Please select folder:$')" ] || fail "the folder browser is still open"
[ "$(ls "$work"/temp/tarnwick-*/ | grep -c '^qarnel')" -eq 0 ] || fail "the long file ended too soon"
click "$main" 136 264 # "Clear List", while the long file is still being reduced
sleep 0.3
import -window root "$shots/scan-during-run.png"
wait_for_results
run=$(ls -d "$work"/temp/tarnwick-* | head -1)
[ "$(ls "$run" | grep -c '^qarnel')" -eq 3 ] || fail "the run did not reduce all three files"
import -window root "$shots/scan-during-run-results.png"
end_program

# 2. Saving over the user's own files, twice: what was there goes to the trash.
six_samples() { for i in 1 2 3 4 5 6; do ln "$work/big.tga" "$prog/Samples/g0$i.tga"; done; }
samples six_samples
start_run
wait_for_results
mine=$work/mine
mkdir -p "$mine"
echo "my notes, not a picture" >"$mine/g01-reduced.tga"
convert -size 9x9 xc:blue -depth 8 -type TrueColor "$mine/g02-reduced.tga"
cp "$mine/g02-reduced.tga" "$work/my-picture.tga"
set_output() {
    click "$results" 242 251
    xdotool key ctrl+a
    xdotool type --delay 10 "$1/"
    sleep 0.3
}
save_expecting_done() {
    click "$results" 400 294 # "Save Results"
    focus_box_beside "$results" "\"Done.\" box"
    [ "$(count '^Application Error$')" -eq 0 ] || fail "an error box while saving"
    sleep 0.5
    import -window root "$shots/$1.png"
    xdotool key Return
    sleep 0.5
}
set_output "$mine"
save_expecting_done save-over-own-files
grep -q "my notes" "$work"/data/Trash/files/* || fail "the notes are not in the trash"
found=no
for f in "$work"/data/Trash/files/*; do cmp -s "$f" "$work/my-picture.tga" && found=yes; done
[ "$found" = yes ] || fail "the user's picture is not in the trash"
save_expecting_done save-again
[ "$(ls "$work"/data/Trash/files | wc -l)" -eq 8 ] || fail "the second save's replaced copies are not all in the trash"
[ -z "$(ls -A "$mine" | grep -v -- '-reduced\.tga$')" ] || fail "left in the folder: $(ls -A "$mine")"

# 3. A read-only output folder: one box naming the folder and the cause, no "Done.".
mkdir -p "$work/ro"
mount -t tmpfs -o size=1m,ro tmpfs "$work/ro"
set_output "$work/ro"
click "$results" 400 294
error=$(wait_for '^Application Error$') || fail "no error box"
xdotool windowfocus --sync "$error"
sleep 0.5
import -window root "$shots/read-only-folder.png"
xdotool key Return
sleep 2
[ "$(count '^Application Error$')" -eq 0 ] || fail "a second error box"
[ "$(count '^Tarnwick$')" -eq 1 ] || fail "a \"Done.\" box after the save failed"
import -window root "$shots/read-only-folder-after.png"
end_program

# 4. The display connection lost mid-run: the run folder goes with the program.
samples long_run_samples
start_run
sleep 2
[ -n "$(ls -d "$work"/temp/tarnwick-* 2>/dev/null)" ] || fail "no run folder mid-run"
import -window root "$shots/before-lost-display.png"
xkill -id "$main" >/dev/null
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "still running after its display connection was lost"
wait "$pid" || true
pid=
sleep 0.5
[ -z "$(ls -A "$work/temp" | grep tarnwick-run)" ] || fail "left in TEMP: $(ls -A "$work/temp")"

# 5. kill -9 during a save: the output folder holds whole copies or nothing.
convert -size 2500x2500 xc: +noise Random -depth 8 -type TrueColor "$work/noise.tga"
noise_samples() { for i in $(seq -w 1 16); do ln "$work/noise.tga" "$prog/Samples/n$i.tga"; done; }
samples noise_samples
start_run
wait_for_results
out=$work/out
mkdir -p "$out"
set_output "$out"
click "$results" 400 294 # "Save Results"
caught=no
for _ in $(seq 1 400); do
    ls -l "/proc/$pid/fd" 2>/dev/null | grep -q "$out/" && { caught=yes; break; }
    sleep 0.01
done
kill -KILL "$pid"
wait "$pid" || true
pid=
[ "$caught" = yes ] || fail "the save was never seen writing into the output folder"
ls -la "$out"
[ -z "$(ls -A "$out" | grep -v -- '-reduced\.tga$')" ] || fail "a temporary was left behind"
run=$(ls -d "$work"/temp/tarnwick-* | head -1)
for saved in "$out"/* "$out"/.[!.]*; do
    [ -e "$saved" ] || continue
    same=no
    for working in "$run"/qarnel*; do cmp -s "$working" "$saved" && same=yes; done
    [ "$same" = yes ] || fail "$saved is no whole copy of a working file"
done
echo "scan during a run, trash on replace, read-only folder, lost display and kill -9 held;" \
    "screenshots in $shots"
