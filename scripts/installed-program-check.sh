#!/usr/bin/env bash
# Uses the installed program as a new user would, in a real X window (run it under
# xvfb-run): starts it from its desktop entry, loads the samples from the installed data
# folder, reduces them, saves the results into a folder and checks one reduced file per
# sample arrived. Screenshots of each step go to SHOT_DIR.
# Usage: xvfb-run -a -s "-screen 0 800x600x24" scripts/installed-program-check.sh SHOT_DIR
set -euo pipefail
shots=$(realpath -m "$1")
mkdir -p "$shots"
app_id=example.vantorel.Tarnwick
entry=/usr/share/applications/$app_id.desktop
samples=/usr/share/tarnwick/Samples

# A brand-new user: own home, settings and temporary folder, all removed at the end.
user=$(mktemp -d)
mkdir -p "$user/.config" "$user/tmp" "$user/Reduced"
mkdir -m 700 "$user/runtime"
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$user"
}
trap cleanup EXIT

fail() {
    echo "installed program: $*" >&2
    import -window root "$shots/failure.png" 2>/dev/null || true
    exit 1
}

windows() { xdotool search --onlyvisible --classname tarnwick 2>/dev/null | sort || true; }

# Prints the first window that shows up and was not in the list given.
wait_new_window() {
    local before=$1 now new
    for _ in $(seq 1 300); do
        now=$(windows)
        new=$(comm -13 <(echo "$before") <(echo "$now") | head -n1)
        [ -n "$new" ] && { sleep 0.5; echo "$new"; return 0; }
        kill -0 "$pid" 2>/dev/null || fail "the program ended"
        sleep 0.1
    done
    return 1
}

wait_gone() {
    for _ in $(seq 1 300); do
        windows | grep -qx "$1" || return 0
        sleep 0.1
    done
    return 1
}

size_of() { xdotool getwindowgeometry "$1" | awk '/Geometry:/{print $2}'; }
shoot() { import -window "$1" "$shots/$2.png"; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
press() { xdotool windowfocus --sync "$1" key "$2"; }

# Started the way a desktop menu starts it: the entry's Exec line, which takes no files.
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ -n "$exec_line" ] || fail "$entry has no Exec line"
read -ra command <<<"$exec_line"
echo "starting: ${command[*]}"
HOME=$user XDG_CONFIG_HOME=$user/.config XDG_RUNTIME_DIR=$user/runtime TMPDIR=$user/tmp \
    "${command[@]}" &
pid=$!

main=$(wait_new_window "") || fail "no main window appeared"
[ "$(size_of "$main")" = 536x353 ] || fail "main window is $(size_of "$main"), expected 536x353"
shoot "$main" 1-started

# "Load Sample/Example Files", then No to opening the folder.
before=$(windows)
click "$main" 400 264
question=$(wait_new_window "$before") || fail "no question after Load Sample/Example Files"
shoot "$question" 2-open-folder-question
press "$question" Escape
wait_gone "$question" || fail "the question did not close"
sleep 0.5
shoot "$main" 3-samples-listed

# "Start Reducing": the results window replaces the main window.
before=$(windows)
click "$main" 268 298
results=$(wait_new_window "$before") || fail "no results window appeared"
[ "$(size_of "$results")" = 536x316 ] || {
    shoot "$results" unexpected
    fail "expected the results window, got a $(size_of "$results") window"
}
sleep 1
shoot "$results" 4-results

# Type the output folder into its field and "Save Results"; the program says "Done.".
click "$results" 242 251
xdotool key --clearmodifiers ctrl+a BackSpace
xdotool type --delay 5 "$user/Reduced"
shoot "$results" 5-output-folder-typed
before=$(windows)
click "$results" 400 294
done_box=$(wait_new_window "$before") || fail "no message after Save Results"
shoot "$done_box" 6-saved
press "$done_box" Return
wait_gone "$done_box" || fail "the Done. message did not close"

# One reduced, run-length-encoded copy per installed sample, and nothing else.
expected=0
for sample in "$samples"/*.tga; do
    expected=$((expected + 1))
    name=$(basename "$sample" .tga)
    reduced=$user/Reduced/$name-reduced.tga
    [ -s "$reduced" ] || fail "no reduced copy of $name.tga"
    # Byte 2 of a TGA header is its image type: 9, 10 and 11 are the RLE types.
    type=$(od -An -tu1 -j2 -N1 "$reduced" | tr -d ' ')
    case $type in 9 | 10 | 11) ;; *) fail "$name-reduced.tga has image type $type, not RLE" ;; esac
    echo "  $name.tga: $(stat -c %s "$sample") -> $(stat -c %s "$reduced") bytes"
done
[ "$expected" -gt 0 ] || fail "no samples installed in $samples"
saved=$(find "$user/Reduced" -type f | wc -l)
[ "$saved" -eq "$expected" ] || fail "$saved files saved for $expected samples"

# "< Back" deletes the working copies; the temporary folder is left empty.
click "$results" 136 294
wait_gone "$results" || fail "< Back did not leave the results window"
leftovers=$(find "$user/tmp" -mindepth 1 | wc -l)
[ "$leftovers" -eq 0 ] || fail "$leftovers working files left in the temporary folder"
echo "installed program reduced and saved all $expected samples"
