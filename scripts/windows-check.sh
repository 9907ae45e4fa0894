#!/usr/bin/env bash
# The whole program built for Windows and run under wine: the Qt test programs that pass
# there (tests/CMakeLists.txt lists them), tarnwick-batch.exe against the Linux
# tarnwick-batch on a tree of real files (every output byte compared), tarnwick-batch.exe
# stopped by Ctrl+C and by its console's closing, the program driven through its windows, and
# the installer installing, working and uninstalling without leftovers.
# Needs Qt for Windows (scripts/build-qt-windows.sh); without it, says so in one line and
# passes, so a machine without the cache still runs every other check.
#   scripts/windows-check.sh [LINUX_BATCH]   (default: build/test/bin/tarnwick-batch)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
linux_batch=$(realpath "${1:-build/test/bin/tarnwick-batch}")

qt=$(scripts/build-qt-windows.sh --where)
if [ ! -f "$qt/.complete" ]; then
    echo "windows check skipped: no Qt for Windows in $qt (build it once with scripts/build-qt-windows.sh, about 30 min on 2 cores)"
    exit 0
fi

# Without a display every program that makes a window (Qt always makes one) waits some 20 s
# for wine's desktop to give up starting; with one it starts at once.
if [ -z "${DISPLAY:-}" ] && [ -z "${TARNWICK_UNDER_XVFB:-}" ] && command -v xvfb-run >/dev/null; then
    exec env TARNWICK_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" \
        "$root/scripts/windows-check.sh" "$linux_batch"
fi

started=$SECONDS
. scripts/wine-prefix.sh
# The prefix links its Desktop to $HOME/Desktop: a folder of the check's own, not the user's.
mkdir -p "$work/home/Desktop"
HOME=$work/home make_wine_prefix

TARNWICK_QT_WINDOWS=$qt cmake --preset windows >/dev/null
cmake --build --preset windows
# Screens and dialogs should look as on Windows, where Arial is always there.
"$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /d 'Liberation Sans' /f \
    >/dev/null 2>&1 || true
bin=$root/build/windows/bin
built=$SECONDS
echo "built for Windows in $((built - started)) s"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The converter's tests and the Qt tests that pass under wine; build/windows/wine-run.sh finds
# Qt's DLLs and plugins for them.
ctest --test-dir build/windows -j2 --output-on-failure || fail "test programs under wine"

# tarnwick-batch.exe and the Linux one over the same tree, names outside ASCII included: the
# same outputs byte for byte, the same exit code, the same failure lines (Windows ends them
# with CR LF).
tree=$work/tree
mkdir -p "$tree/sub/été 日本" "$work/out-linux" "$work/out-windows"
cp -r tests/data/corpus/. "$tree/"
cp tests/data/corpus/pillow/*.tga "$tree/sub/été 日本/"
linux_code=0
windows_code=0
"$linux_batch" -q -o "$work/out-linux" "$tree" >/dev/null 2>"$work/linux.err" || linux_code=$?
build/windows/wine-run.sh "$bin/tarnwick-batch.exe" -q -o "$work/out-windows" "$tree" \
    >/dev/null 2>"$work/windows.err" || windows_code=$?
[ "$linux_code" = "$windows_code" ] ||
    fail "tarnwick-batch exit code $linux_code on Linux, $windows_code on Windows"
outputs=$(find "$work/out-linux" -type f | wc -l)
[ "$outputs" -gt 50 ] || fail "only $outputs outputs from the Linux tarnwick-batch"
if diff -r "$work/out-linux" "$work/out-windows" >"$work/diff" 2>&1; then
    echo "tarnwick-batch.exe: $outputs outputs, every byte as on Linux; exit code $windows_code on both"
else
    fail "tarnwick-batch.exe outputs differ from Linux: $(head -3 "$work/diff")"
fi
tr -d '\r' <"$work/windows.err" | sort >"$work/windows.sorted"
sort "$work/linux.err" >"$work/linux.sorted"
cmp -s "$work/linux.sorted" "$work/windows.sorted" ||
    fail "tarnwick-batch.exe failure lines differ: $(diff "$work/linux.sorted" "$work/windows.sorted" | head -4)"

# A wildcard the Windows shell leaves to the program, in another case than the files'.
rm -rf "$work/wild"
build/windows/wine-run.sh "$bin/tarnwick-batch.exe" -q -o "$work/wild" "$tree/pillow/*.TGA" \
    >/dev/null 2>"$work/wild.err" || true
expected=$(find "$tree/pillow" -maxdepth 1 -iname '*.tga' | wc -l)
got=$(find "$work/wild" -type f | wc -l)
failed_lines=$(tr -d '\r' <"$work/wild.err" | grep -c "^$tree/pillow/[^/]*:" || true)
[ $((got + failed_lines)) -eq "$expected" ] ||
    fail "tarnwick-batch.exe *.TGA: $got outputs and $failed_lines failures for $expected files"

# What a user at a Windows console sees: names outside ASCII as they are, the progress line
# taken back without a trace, the failure lines and the summary, as the Linux program
# writes them (in the order its workers finish).
"$linux_batch" -o "$work/console-linux" "$tree/sub" >"$work/console-linux.txt" 2>&1 || true
build/windows/wine-run.sh "$bin/tarnwick_test_console.exe" screen "$bin/tarnwick-batch.exe" \
    -o "$work/console-windows" "$tree/sub" >"$work/console-windows.txt" 2>&1 || true
sed -e '/^$/d' "$work/console-windows.txt" | sort >"$work/console-windows.sorted"
sort "$work/console-linux.txt" >"$work/console-linux.sorted"
if cmp -s "$work/console-linux.sorted" "$work/console-windows.sorted"; then
    echo "tarnwick-batch.exe in a console: $(wc -l <"$work/console-linux.txt") lines as on Linux, names outside ASCII included"
else
    fail "tarnwick-batch.exe in a console shows other text: $(diff "$work/console-linux.sorted" "$work/console-windows.sorted" | head -4)"
fi
# The JSON rows name every file as Linux does, whatever its characters.
json_rows() { # output-folder program...
    local folder=$1
    shift
    rm -rf "$folder"
    "$@" --json -o "$folder" "$tree/sub" 2>/dev/null | tr -d '\r' |
        sed 's/"seconds":[0-9.e+-]*,//' | sort
}
json_rows "$work/json-out" "$linux_batch" >"$work/linux.json" || true
json_rows "$work/json-out" build/windows/wine-run.sh "$bin/tarnwick-batch.exe" >"$work/windows.json" || true
if [ -s "$work/linux.json" ] && cmp -s "$work/linux.json" "$work/windows.json"; then
    echo "tarnwick-batch.exe --json: $(wc -l <"$work/linux.json") rows as on Linux"
else
    fail "tarnwick-batch.exe --json rows differ: $(diff "$work/linux.json" "$work/windows.json" | head -4)"
fi

# Ctrl+C at the console and the console window closed, each once the first file is through:
# tarnwick-batch.exe reports what it did, exits 130, and every name left holds a whole file,
# an input as it was or reduced and an output as Linux writes it; no temporary is left.
stop=$work/stop
mkdir -p "$stop/src"
python3 - "$stop/src" <<'EOF'
import random, sys
# 60 images of 1024x768 in runs of varied length: big enough that a run takes a while.
random.seed(7)
w, h = 1024, 768
for i in range(60):
    row = bytearray()
    while len(row) < w * 4:
        row += bytes(random.randrange(256) for _ in range(4)) * random.choice((1, 2, 7, 30))
    row = bytes(row[: w * 4])
    shift = [(y * 52 + i * 4) % len(row) for y in range(h)]
    body = b"".join(row[s:] + row[:s] for s in shift)
    header = bytes([0, 0, 2]) + bytes(9) + w.to_bytes(2, "little") + h.to_bytes(2, "little") + bytes([32, 8])
    open(f"{sys.argv[1]}/f{i:02d}.tga", "wb").write(header + body)
EOF
"$linux_batch" -q -o "$stop/reference" "$stop/src" >/dev/null 2>&1 || true
for event in ctrl-c close; do
    for mode in output-folder in-place; do
        case_dir=$stop/$event-$mode
        mkdir -p "$case_dir"
        cp -r "$stop/src" "$case_dir/in"
        if [ $mode = in-place ]; then target=(--in-place); else target=(-o "$case_dir/out"); fi
        before=$failures
        code=0
        build/windows/wine-run.sh "$bin/tarnwick_test_console.exe" $event \
            "$bin/tarnwick-batch.exe" -j 2 --json "${target[@]}" "$case_dir/in" \
            >"$case_dir/rows.json" 2>"$case_dir/err" || code=$?
        what="tarnwick-batch.exe stopped by $event ($mode)"
        [ "$code" = 130 ] || fail "$what: exit code $code, not 130: $(head -3 "$case_dir/err")"
        tail -n 1 "$case_dir/rows.json" | grep -q '"interrupted":true' ||
            fail "$what: no interrupted summary: $(tail -c 300 "$case_dir/rows.json")"
        places=("$case_dir/in")
        [ ! -d "$case_dir/out" ] || places+=("$case_dir/out")
        reduced=0
        while IFS= read -r file; do
            name=$(basename "$file")
            case $file in
            "$case_dir/out/"*) cmp -s "$file" "$stop/reference/$name" || fail "$what: $name is not whole" ;;
            *) cmp -s "$file" "$stop/src/$name" && continue
               cmp -s "$file" "$stop/reference/${name%.tga}-reduced.tga" || fail "$what: $name is not whole" ;;
            esac
            reduced=$((reduced + 1))
        done < <(find "${places[@]}" -type f)
        left=$(find "${places[@]}" -type f | wc -l)
        expected=60
        [ $mode = in-place ] || expected=$((60 + reduced))
        [ "$left" = "$expected" ] ||
            fail "$what: $left files left, $expected expected: $(find "${places[@]}" -type f ! -name 'f[0-9][0-9]*.tga' | head -3)"
        [ "$reduced" -ge 1 ] && [ "$reduced" -lt 60 ] ||
            fail "$what: $reduced of 60 files reduced: the stop did not land in the middle of the run"
        [ "$failures" != "$before" ] || echo "$what: exit code 130, $reduced of 60 reduced, only whole files left"
    done
done

# The program itself in a window (the 1024x768 X server this script runs under, where the
# windows open centred, so their buttons are where the clicks below go): the samples loaded,
# reduced and saved into the Desktop through the real windows, every saved byte as the Linux
# tarnwick-batch writes it. Screenshots of each step land in build/windows/window-check.
shots=$root/build/windows/window-check
rm -rf "$shots" && mkdir -p "$shots"
desktop="$work/home/Desktop"
(env -u QT_QPA_PLATFORM build/windows/wine-run.sh "$bin/tarnwick.exe" >"$work/tarnwick.log" 2>&1 &)
windows_of_tarnwick() { xdotool search --name '^Tarnwick$' 2>/dev/null | wc -l; }
wait_for() { # condition seconds
    for _ in $(seq 1 $(($2 * 2))); do
        eval "$1" && return 0
        sleep 0.5
    done
    return 1
}
if wait_for '[ "$(windows_of_tarnwick)" -ge 1 ]' 60; then
    sleep 1
    main_window=$(xdotool search --name '^Tarnwick$' | head -n 1)
    import -window root "$shots/1-started.png"
    xdotool mousemove --window "$main_window" 399 263 click 1 # "Load Sample/Example Files"
    wait_for '[ "$(windows_of_tarnwick)" -ge 2 ]' 20 || true
    sleep 1
    xdotool mousemove 702 411 click 1 # "No": the samples' folder need not be opened
    sleep 2
    import -window root "$shots/2-samples.png"
    xdotool mousemove --window "$main_window" 267 297 click 1 # "Start Reducing"
    wait_for '[ "$(windows_of_tarnwick)" -ge 2 ]' 60 || true
    sleep 2
    import -window root "$shots/3-results.png"
    xdotool mousemove 643 543 click 1 # "Save Results", into the Desktop the window offers
    wait_for '[ "$(find "$desktop" -name "*.tga" | wc -l)" -ge 6 ]' 60 || true
    sleep 2
    import -window root "$shots/4-saved.png"
    "$linux_batch" -q -o "$work/samples-linux" "$bin/Samples" >/dev/null 2>&1 || true
    if diff -r "$work/samples-linux" "$desktop" >"$work/saved.diff" 2>&1; then
        echo "tarnwick.exe: samples loaded, reduced and saved through the windows, every byte as on Linux"
    else
        fail "tarnwick.exe saved other files than Linux: $(head -3 "$work/saved.diff") (see $shots)"
    fi
else
    fail "tarnwick.exe showed no window: $(head -3 "$work/tarnwick.log")"
fi
"$wineserver" -k 2>/dev/null || true
"$wineserver" -p

# The installer: installs silently, the installed batch program works with what was
# installed beside it alone, the uninstaller leaves nothing in the install folder.
(cd build/windows && cpack >"$work/cpack.log" 2>&1) || fail "cpack: $(tail -3 "$work/cpack.log")"
setup=$(ls build/windows/tarnwick-*-windows-x64-setup.exe 2>/dev/null | head -n 1)
if [ -n "$setup" ]; then
    echo "installer: $(basename "$setup"), $(du -h "$setup" | cut -f1)"
    "$wine" "$setup" /S
    installed="$WINEPREFIX/drive_c/Program Files/Tarnwick"
    menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tarnwick"
    [ -f "$installed/tarnwick.exe" ] && [ -f "$installed/tarnwick-batch.exe" ] &&
        [ -f "$installed/platforms/qwindows.dll" ] && [ -f "$installed/Samples/photo-grain-noise.tga" ] ||
        fail "the installer did not install the programs, the Windows plugin and the samples"
    [ -f "$menu/Tarnwick.lnk" ] || fail "no Start-menu entry"
    # No WINEPATH here: what the installer put beside the program must be enough.
    WINEPATH= "$wine" "$installed/tarnwick-batch.exe" -q -o "$work/installed-out" \
        "$installed/Samples" >/dev/null 2>&1 || fail "the installed tarnwick-batch.exe failed"
    [ "$(find "$work/installed-out" -type f | wc -l)" -eq 6 ] ||
        fail "the installed tarnwick-batch.exe did not reduce the 6 samples"
    "$wine" "$installed/Uninstall.exe" /S
    # The uninstaller runs on from a copy of itself and returns at once.
    for _ in $(seq 1 60); do
        [ -e "$installed" ] || break
        sleep 0.5
    done
    [ ! -e "$installed" ] || fail "left after uninstalling: $(find "$installed" | head -5)"
    [ ! -e "$menu" ] || fail "the Start-menu entry is left after uninstalling"
    echo "installer: installs, works, uninstalls without leftovers"
else
    fail "cpack made no installer"
fi

echo "windows check: $((SECONDS - started)) s, $failures failure(s)"
[ "$failures" -eq 0 ]
