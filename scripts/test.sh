#!/usr/bin/env bash
# Installs what is needed, builds under AddressSanitizer and UBSan, runs every test,
# then builds the Debian package and proves it installs, works and uninstalls cleanly.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The converter reads files from anywhere: a short fuzzing run guards its parser.
scripts/fuzz-smoke.sh 60
cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test
# The converter for Windows, under wine, against the Linux one just built.
scripts/windows-converter-check.sh build/test/bin/nconvert
# The whole program for Windows, under wine, where Qt for Windows has been built (else one line).
scripts/windows-check.sh build/test/bin/tarnwick-batch
# The program as users get it: package, install, use, uninstall.
scripts/package-check.sh
