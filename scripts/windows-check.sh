#!/usr/bin/env bash
# The whole program built for Windows and run under wine: the Qt test programs that pass
# there (tests/CMakeLists.txt lists them), tarnwick-batch.exe against the Linux
# tarnwick-batch on a tree of real files (every output byte compared), and the installer
# installing, working and uninstalling without leftovers.
# Needs Qt for Windows (scripts/build-qt-windows.sh); without it, says so in one line and
# passes, so a machine without the cache still runs every other check.
#   scripts/windows-check.sh [LINUX_BATCH]   (default: build/test/bin/tarnwick-batch)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
linux_batch=$(realpath "${1:-build/test/bin/tarnwick-batch}")

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
qt_version=${qt_version%%+*}
qt=${TARNWICK_QT_WINDOWS:-$HOME/.cache/tarnwick/qt-windows-$qt_version}
if [ ! -f "$qt/.complete" ]; then
    echo "windows check skipped: no Qt for Windows in $qt (build it once with scripts/build-qt-windows.sh, 30-60 min)"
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
