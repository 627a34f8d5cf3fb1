#!/usr/bin/env bash
# Drives the real program under an X display without a window manager (run it through
# scripts/offline.sh and xvfb-run) with xdotool, the way a user would:
#   1. interactive mode on rocket.jpg: a Delete Local stroke across the sky, a screenshot of every
#      tab, the final JPEG saved through Ctrl+S and the Save As dialog;
#   2. control-file mode: a stroke, then Save and Apply (Ctrl+S) writes the PNG at "imageOut";
#   3. control-file mode untouched: Exit writes nothing.
# Screenshots and files go to OUTDIR; every check prints "ok ..." or "FAIL ..."; the exit status
# is the number of failures.
#
#   gui-scenario.sh PROGRAM TESTDATA OUTDIR
set -uo pipefail

program=$1
testdata=$2
out=$3
mkdir -p "$out"
failures=0
ok() { echo "ok   $*"; }
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# Window of the running program whose title contains $1 (waits up to 60 s).
waitForWindow() {
    for _ in $(seq 1 600); do
        local id
        id=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Waits up to $2 seconds for process $1 to end; its exit status in $exitCode.
waitForExit() {
    exitCode=
    for _ in $(seq 1 $(($2 * 10))); do
        if ! kill -0 "$1" 2>/dev/null; then
            wait "$1"
            exitCode=$?
            return 0
        fi
        sleep 0.1
    done
    kill "$1" 2>/dev/null
    wait "$1"
    return 1
}

# A left-button drag through the screen points given as "x,y" arguments.
stroke() {
    local first=$1
    shift
    xdotool mousemove "${first%,*}" "${first#*,}" mousedown 1
    for p in "$@"; do
        sleep 0.05
        xdotool mousemove "${p%,*}" "${p#*,}"
    done
    sleep 0.05
    xdotool mouseup 1
}

shot() { import -window root "$out/$1.png"; }

# Screen position of the window's top-left corner as "X Y".
origin() {
    xdotool getwindowgeometry "$1" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p'
}

echo "== interactive mode on rocket.jpg"
cp "$testdata/rocket.jpg" "$out/rocket.jpg"
rm -f "$out"/rocket*Voduzev*.jpg
start=$(date +%s.%N)
"$program" "$out/rocket.jpg" &
pid=$!
win=$(waitForWindow "rocket.jpg (") || fail "window of rocket.jpg"
read -r wx wy < <(origin "$win")
echo "window at $wx,$wy"
sleep "${SCENARIO_ANALYSIS_WAIT:-6}"
shot 0-opened
# Screen points are given relative to the window's top-left corner (the window takes the
# available area less 10 % on each side; with no window manager it is not maximized).
at() { echo "$((wx + $1)),$((wy + $2))"; }
xdotool windowfocus --sync "$win"
# A Delete Local stroke through the sky, left of the rocket and right of it.
stroke "$(at 370 150)" "$(at 420 140)" "$(at 470 150)" "$(at 520 140)"
sleep 1
stroke "$(at 640 140)" "$(at 700 150)" "$(at 760 140)" "$(at 820 150)"
sleep "${SCENARIO_CUTOUT_WAIT:-6}"
shot 1-delete-background
# The view tabs, left to right.
tabX=(219 522 825 1128)
tabY=82
for i in 1 2 3; do
    xdotool mousemove $((wx + tabX[i])) $((wy + tabY)) click 1
    sleep 2
    shot "$((i + 1))-tab"
done
