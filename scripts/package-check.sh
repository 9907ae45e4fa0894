#!/usr/bin/env bash
# Builds the Debian package from a release build, lints it, installs it with apt-get,
# uses the installed program through its real windows, purges it and checks that
# nothing of it is left in /usr, /etc or /opt. Screenshots go to build/package-check/.
# Needs root (or sudo) and owns the package "tarnwick" on this machine while it runs.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=600)
app_id=example.vantorel.Tarnwick
out=build/package-check
rm -rf "$out"
mkdir -p "$out"

echo "== building the package"
cmake --preset release >/dev/null
cmake --build --preset release
rm -f build/release/tarnwick_*.deb
(cd build/release && cpack -G DEB >/dev/null)
debs=(build/release/tarnwick_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one tarnwick_*_amd64.deb"; exit 1; }
deb=${debs[0]}
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"

echo "== linting"
unpacked=$out/unpacked
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/$app_id.metainfo.xml"
lint_status=0
lintian --fail-on error "$deb" >"$out/lintian.txt" 2>&1 || lint_status=$?
cat "$out/lintian.txt"
[ "$lint_status" -eq 0 ] || { echo "lintian reports errors"; exit 1; }
# The converter stays inside the program: its generic name must not land on PATH.
if dpkg-deb -c "$deb" | grep -q nconvert; then
    echo "the package ships the converter as a file"
    exit 1
fi
# The theme's vector icon and its PNGs are one picture.
icon128=$unpacked/usr/share/icons/hicolor/128x128/apps/$app_id.png
rsvg-convert -w 128 -h 128 "$unpacked/usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    -o "$out/svg-128.png"
difference=$(compare -metric RMSE "$out/svg-128.png" "$icon128" null: 2>&1 | sed 's/.*(\(.*\))/\1/') || true
echo "vector icon against the drawn one: RMSE $difference"
awk -v d="$difference" 'BEGIN { exit !(d < 0.06) }' || { echo "the SVG icon differs from the program's icon"; exit 1; }

echo "== installing"
listing() {
    # Caches that desktop triggers rebuild from every installed entry; checked apart below.
    find /usr /etc /opt -xdev \( -path /usr/share/applications/mimeinfo.cache \
        -o -path /usr/share/icons/hicolor/icon-theme.cache \) -prune -o -print 2>/dev/null | sort
}
if dpkg-query -W -f='${Status}' tarnwick 2>/dev/null | grep -q 'ok installed'; then
    "${apt[@]}" purge tarnwick >/dev/null
fi
listing >"$out/before.txt"
(cd build/release && "${apt[@]}" install "./$(basename "$deb")" >/dev/null)
dpkg -L tarnwick >"$out/installed-files.txt"
for path in /usr/bin/tarnwick /usr/share/applications/$app_id.desktop \
    /usr/share/metainfo/$app_id.metainfo.xml /usr/share/icons/hicolor/scalable/apps/$app_id.svg \
    /usr/share/tarnwick/Samples /usr/share/doc/tarnwick/copyright; do
    grep -qx "$path" "$out/installed-files.txt" || { echo "the package does not install $path"; exit 1; }
done

echo "== using the installed program"
xvfb-run -a -s "-screen 0 800x600x24" scripts/installed-program-check.sh "$out"

echo "== purging"
"${apt[@]}" purge tarnwick >/dev/null
listing >"$out/after.txt"
if ! diff -u "$out/before.txt" "$out/after.txt" >"$out/leftovers.diff"; then
    echo "the package left files behind or removed others:"
    cat "$out/leftovers.diff"
    exit 1
fi
for cache in /usr/share/applications/mimeinfo.cache /usr/share/icons/hicolor/icon-theme.cache; do
    if [ -f "$cache" ] && grep -q "$app_id" "$cache"; then
        echo "$cache still names $app_id"
        exit 1
    fi
done
echo "package check passed: built, linted, installed, used, purged without leftovers"
