#!/usr/bin/env bash
# Photographs the main window in a real X window (run under xvfb-run -s "-screen 0 800x600x24").
# Usage: scripts/screenshot.sh PROGRAM OUT.png
set -euo pipefail
program=$1
out=$2
"$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
    xwininfo -name Tarnwick >/dev/null 2>&1 && break
    sleep 0.1
done
sleep 1
import -window "$(xwininfo -name Tarnwick | awk '/Window id:/{print $4}')" "$out"
