#!/usr/bin/env bash
# Inside an X display without a window manager (as xvfb-run gives): starts the program on a photo,
# waits until its window title names the photo (the image is open), lets the canvas paint, saves a
# screenshot of the screen, then ends the program through its Exit key (Ctrl+Q) and waits for it.
#
#   screenshot-run.sh PROGRAM PHOTO SCREENSHOT.png
set -euo pipefail

program=$1
photo=$2
shot=$3
name=$(basename "$photo")

"$program" "$photo" &
pid=$!

for _ in $(seq 1 600); do
    if xdotool search --name "${name} \(" >/dev/null 2>&1; then
        break
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "screenshot-run: the program ended before it showed $name" >&2
        wait "$pid" || true
        exit 1
    fi
    sleep 0.1
done
# The first analysis starts with the image; give the canvas and the panels time to paint.
sleep 3
import -window root "$shot"

window=$(xdotool search --name "${name} \(" | head -n 1)
xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+q || true
for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
fi
wait "$pid" || true
