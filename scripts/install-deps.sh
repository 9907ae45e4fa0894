#!/usr/bin/env bash
# Installs what building, running and testing Tarnwick needs on Debian 12.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qt6-base-dev libgl-dev          # Qt 6 Widgets
    fonts-liberation2               # metric twin of Arial for the window layouts
    libgtest-dev libbenchmark-dev   # converter tests and benchmarks
    clang libclang-rt-14-dev        # the converter's fuzzer
    python3 python3-pil             # an independent TGA decoder to check our output
    libstb-dev                      # stb_image, a third reader of --reformat outputs
    xvfb xauth x11-utils            # the program in a real window, without a screen
    xdotool imagemagick             # clicks and screenshots in that window
    lintian desktop-file-utils      # checks of the Debian package, its menu entry,
    appstream librsvg2-bin          #   its AppStream data and its vector icon
    acl attr                        # in-place replacement keeps ACLs and extended attributes
    g++-mingw-w64-x86-64-posix      # the converter for Windows (posix threads: std::thread)
    wine64                          #   and running it here, 64-bit half only
    dpkg-dev ninja-build            # Qt for Windows, cross-built from Debian's source
    nsis                            #   and the Windows installer
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
