# Sourced by the Windows checks: finds wine (Debian keeps wine64 and its server outside PATH),
# makes a private, quiet prefix in a fresh work folder ($work), keeps one server running for
# every program of the run, and removes it all when the script ends.
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64)
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

work=$(mktemp -d)
export WINEDEBUG=-all WINEPREFIX=$work/prefix WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Making a prefix is the slow part: once per run.
make_wine_prefix() {
    mkdir -p "$WINEPREFIX"
    "$wineserver" -p
    "$wine" wineboot -i >/dev/null 2>&1
}
