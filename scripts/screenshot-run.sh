#!/usr/bin/env bash
# Inside an X display without a window manager (as xvfb-run gives): starts the program on a photo,
# waits until its window title names the photo (the image is open), lets the canvas paint, saves a
# screenshot of the screen, then ends the program through its Exit key (Ctrl+Q) and waits for it.
# A photo the program cannot open shows its message box instead, a second window titled only with
# the product title: the script then says so at once, saves a screenshot of the message, closes it
# and the program, and exits with status 1.
#
#   screenshot-run.sh PROGRAM PHOTO SCREENSHOT.png
set -euo pipefail

program=$1
photo=$2
shot=$3
name=$(basename "$photo")
# The title of the main window without an image, and of the program's message boxes.
product='Glim! It'

"$program" "$photo" &
pid=$!

# Ends the program after its message box: Escape answers the box, Ctrl+Q asks the window to exit.
endAfterMessage() {
    local id
    for id in $(xdotool search --onlyvisible --name "^${product}\$" 2>/dev/null); do
        xdotool windowfocus --sync "$id" key --clearmodifiers Escape 2>/dev/null || true
    done
    for id in $(xdotool search --onlyvisible --name "^${product}\$" 2>/dev/null); do
        xdotool windowfocus --sync "$id" key --clearmodifiers ctrl+q 2>/dev/null || true
    done
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
    fi
    wait "$pid" || true
}

for _ in $(seq 1 600); do
    if xdotool search --name "${name} \(" >/dev/null 2>&1; then
        break
    fi
    if [ "$(xdotool search --onlyvisible --name "^${product}\$" 2>/dev/null | wc -l)" -ge 2 ]; then
        sleep 0.5
        import -window root "$shot"
        echo "screenshot-run: the program could not open the photo $photo" >&2
        echo "screenshot-run: its message is in $shot" >&2
        endAfterMessage
        exit 1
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
