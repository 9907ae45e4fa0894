#!/bin/sh
# Cross-builds the part of Qt that Tarnwick needs for 64-bit Windows, from Debian's own source
# of the Qt this machine builds the Linux program against, so both builds share one Qt version
# and nothing comes from outside Debian. The result is kept in a cache folder that later runs
# (and scripts/windows-check.sh, and the `windows` preset) reuse.
#
#   scripts/build-qt-windows.sh [cache-folder]
#   TARNWICK_QT_WINDOWS=<folder> scripts/build-qt-windows.sh
#   scripts/build-qt-windows.sh --where    (only prints the cache folder)
#
# Default folder: ~/.cache/tarnwick/qt-windows-<version>. Runs as an ordinary user too: the
# source is fetched with a private apt configuration, nothing on the system is changed.
set -eu

say() { printf '%s\n' "build-qt-windows: $*"; }
fail() { printf '%s\n' "build-qt-windows: $*" >&2; exit 1; }

here=$(cd "$(dirname "$0")/.." && pwd)
toolchain="$here/cmake/mingw-w64-x86_64.cmake"
jobs=${JOBS:-$(nproc)}

where_only=
if [ "${1:-}" = --where ]; then
    where_only=1
    shift
fi
full_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null) ||
    fail "qt6-base-dev is not installed; run scripts/install-deps.sh first"
version=${full_version%%+*}
version=${version%%-*}
prefix=${1:-${TARNWICK_QT_WINDOWS:-$HOME/.cache/tarnwick/qt-windows-$version}}
if [ -n "$where_only" ]; then
    printf '%s\n' "$prefix"
    exit 0
fi

if [ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ] && [ -f "$prefix/.complete" ]; then
    say "Qt $version for Windows is already in $prefix"
    exit 0
fi

started=$(date +%s)
elapsed() { echo "$(( $(date +%s) - started )) s"; }

work=${TARNWICK_QT_WORK:-$HOME/.cache/tarnwick/qt-windows-$version.work}
mkdir -p "$work"

# Debian's source of the installed version, through a private apt state, so the machine's
# own sources.list (which has no deb-src lines) is left as it is.
source_dir="$work/qt6-base-$version"
if [ ! -d "$source_dir" ]; then
    say "fetching Debian's qt6-base $full_version source"
    apt_dir="$work/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources"
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        case $file in
        *.sources) sed 's/^Types:.*/Types: deb deb-src/' "$file" >"$apt_dir/sources/$(basename "$file")" ;;
        *) sed -n 's/^deb \(.*\)/deb-src \1/p' "$file" >"$apt_dir/sources/$(basename "$file")" ;;
        esac
    done
    apt_options="-o Dir::Etc::sourcelist=/dev/null -o Dir::Etc::sourceparts=$apt_dir/sources
        -o Dir::State::lists=$apt_dir/lists -o Dir::Cache=$apt_dir/cache
        -o Debug::NoLocking=1 -o APT::Sandbox::User=root"
    # shellcheck disable=SC2086
    apt-get -q $apt_options update >"$work/apt-update.log" 2>&1 ||
        fail "cannot fetch Debian's package lists for the source (see $work/apt-update.log)"
    # shellcheck disable=SC2086
    (cd "$work" && apt-get -q $apt_options source --download-only "qt6-base=$full_version") \
        >"$work/apt-source.log" 2>&1 ||
        fail "cannot fetch Debian's qt6-base $full_version source (see $work/apt-source.log)"
    dsc=$(ls "$work"/qt6-base_*.dsc | head -n 1)
    rm -rf "$source_dir.partial"
    dpkg-source --no-check -x "$dsc" "$source_dir.partial" >"$work/unpack.log" 2>&1 ||
        fail "cannot unpack $dsc (see $work/unpack.log)"
    mv "$source_dir.partial" "$source_dir"
    say "source ready after $(elapsed)"
fi

# Debian's source leaves out the Wacom tablet header (wintab.h) for its licence, which the
# Windows platform plugin's old tablet interface includes. Pens still reach Qt through the
# Windows pointer messages; only that interface is cut out of the plugin.
plugin="$source_dir/src/plugins/platforms/windows"
if [ ! -f "$source_dir/src/3rdparty/wintab/wintab.h" ] && [ ! -f "$plugin/.no-wintab" ]; then
    say "leaving the wintab tablet interface out of the Windows plugin (no wintab.h in Debian's source)"
    sed -i 's/^#if QT_CONFIG(tabletevent)$/#if 0 \/\/ no wintab.h/' "$plugin/qwindowscontext.cpp"
    sed -i '/#  include "qwindowstabletsupport.h"/d' "$plugin/qwindowspointerhandler.cpp"
    # The Direct2D plugin is built from the same sources.
    for list in "$plugin/CMakeLists.txt" "$plugin/../direct2d/CMakeLists.txt"; do
        sed -i 's/^\(qt_internal_extend_target([A-Za-z0-9]* CONDITION\) QT_FEATURE_tabletevent$/\1 OFF/' "$list"
        grep -q 'CONDITION OFF' "$list" || fail "could not leave the tablet interface out of $list"
    done
    touch "$plugin/.no-wintab"
fi

# Qt 6.4's Windows plugin reaches for OpenGL wherever dynamic OpenGL is configured, even with
# OpenGL itself left out, as it is here (the program paints with the raster engine only).
if ! grep -q 'QT_CONFIG(dynamicgl) && QT_CONFIG(opengl)' "$plugin/qwindowswindow.cpp"; then
    sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
        "$plugin/qwindowswindow.cpp"
fi

# Only what the program and its tests link: Core, Gui, Widgets, Test, the Windows platform
# plugin and style, and the offscreen plugin for headless tests. The moc, rcc and uic of the
# installed Linux Qt of the same version serve as host tools.
build_dir="$work/build"
mkdir -p "$build_dir"
# An interrupted build goes on where it stopped.
say "configuring (log: $build_dir/configure.log)"
cmake -S "$source_dir" -B "$build_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DQT_BUILD_MANUAL_TESTS=OFF -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_xml=OFF -DFEATURE_printsupport=OFF -DFEATURE_opengl=OFF \
    -DFEATURE_openssl=OFF -DFEATURE_vulkan=OFF -DFEATURE_testlib=ON \
    -DFEATURE_gui=ON -DFEATURE_widgets=ON \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_sql_sqlite=OFF \
    >"$build_dir/configure.log" 2>&1 ||
    fail "Qt's configure failed (see $build_dir/configure.log)"
say "configured after $(elapsed); building with $jobs jobs"

# Half an hour of building says how far it has come once a minute; the reporter goes with
# the build, or with this script if it is stopped.
(
    while sleep 60 && kill -0 $$ 2>/dev/null; do
        step=$(grep -o '^\[[0-9]*/[0-9]*' "$build_dir/build.log" 2>/dev/null | tail -n 1)
        [ -z "$step" ] || say "building: step ${step#?} after $(elapsed)"
    done
) &
reporter=$!
trap 'kill "$reporter" 2>/dev/null' EXIT
trap 'kill "$reporter" 2>/dev/null; exit 130' INT TERM
cmake --build "$build_dir" --parallel "$jobs" >"$build_dir/build.log" 2>&1 ||
    fail "Qt's build failed (see $build_dir/build.log)"
kill "$reporter" 2>/dev/null || true
say "built after $(elapsed); installing into $prefix"

rm -rf "$prefix"
cmake --install "$build_dir" >"$build_dir/install.log" 2>&1 ||
    fail "installing Qt failed (see $build_dir/install.log)"
touch "$prefix/.complete"
say "Qt $version for Windows is in $prefix (took $(elapsed))"
