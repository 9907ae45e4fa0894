#!/usr/bin/env bash
# Starts the program in a real X window (run under xvfb-run) and checks that the main
# window "Tarnwick" comes up at its size and stays up.
set -euo pipefail
program=$1
config=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$config"' EXIT

XDG_CONFIG_HOME=$config "$program" &
pid=$!
for _ in $(seq 1 100); do
    if xwininfo -root -tree 2>/dev/null | grep -q '"Tarnwick"'; then
        sleep 0.5
        kill -0 "$pid" || { echo "program ended on its own"; exit 1; }
        geometry=$(xwininfo -name Tarnwick | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w"x"h}')
        echo "window Tarnwick is up at $geometry"
        [ "$geometry" = "536x353" ] || { echo "expected 536x353"; exit 1; }
        exit 0
    fi
    kill -0 "$pid" || { echo "program ended before showing its window"; exit 1; }
    sleep 0.1
done
echo "no window named Tarnwick appeared"
exit 1
