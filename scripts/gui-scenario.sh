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
win=$(waitForWindow "rocket\\.jpg \\(") || fail "window of rocket.jpg"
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
showTab() {
    xdotool mousemove $((wx + tabX[$1])) $((wy + tabY)) click 1
    sleep 2
}
for i in 1 2 3; do
    showTab "$i"
    shot "$((i + 1))-tab"
done

# A 1200 x 900 canvas through the Set Image Size tool's fields on "2. Compose Picture"; "S"
# picks that tool there (the tab opens on Choose Background).
showTab 1
xdotool windowfocus --sync "$win" key --clearmodifiers s
sleep 1
typeInto() {
    xdotool mousemove "$((wx + $1))" "$((wy + $2))" click --repeat 3 1
    sleep 0.2
    xdotool windowfocus --sync "$win" key --clearmodifiers ctrl+a type "$3"
    xdotool key Return
    sleep 0.5
}
# The free shape first (the fourth shape button): portrait and landscape bind the two sides.
xdotool mousemove "$((wx + 447))" "$((wy + 43))" click 1
sleep 0.5
typeInto 528 43 1200
typeInto 659 43 900
sleep 2
shot 5-canvas-1200x900
showTab 3
sleep "${SCENARIO_FINAL_WAIT:-4}"
shot 6-final-1200x900

# Ctrl+S on the final tab: the Save As dialog proposes rocketVoduzev; the typed path is taken.
final="$(realpath "$out")/final-rocket.jpg"
rm -f "$final"
xdotool windowfocus --sync "$win" key --clearmodifiers ctrl+s
sleep 2
shot 7-save-dialog
dialog=$(waitForWindow "^Save As$") || fail "Save As dialog"
xdotool windowfocus --sync "$dialog" key --clearmodifiers ctrl+a type "$final"
sleep 1
shot 7-save-dialog-typed
xdotool key Return
for _ in $(seq 1 100); do
    [ -s "$final" ] && break
    sleep 0.1
done
if [ -s "$final" ]; then
    size=$(stat -c %s "$final")
    read -r fw fh < <(identify -format "%w %h" "$final")
    echo "final JPEG: ${fw} x ${fh}, $size bytes"
    [ "$fw" = 1200 ] && [ "$fh" = 900 ] && ok "final JPEG is 1200 x 900" \
        || fail "final JPEG is $fw x $fh, not 1200 x 900"
    [ "$size" -le 81920 ] && ok "final JPEG at most 80 KB ($size bytes)" \
        || fail "final JPEG of $size bytes is over 80 KB"
else
    fail "no final JPEG at $final"
fi
sleep 1
shot 8-after-save
# Saved at the current state: Exit asks nothing.
xdotool windowfocus --sync "$win" key --clearmodifiers ctrl+q
if waitForExit "$pid" 60; then
    [ "$exitCode" = 0 ] && ok "interactive run ended with 0" || fail "interactive exit $exitCode"
else
    fail "interactive run did not end after Exit"
fi

echo "== control-file mode"
job="$out/job"
rm -rf "$job"
mkdir -p "$job"
convert "$testdata/rocket.jpg" "$job/in.png"
cat >"$job/job.ctlx" <<'XML'
<job><image id="imageIn" src="in.png"/><image id="imageOut" src="out.png"/></job>
XML
"$program" --xmlgp "$job/job.ctlx" &
pid=$!
win=$(waitForWindow "in\\.png \\(") || fail "window of in.png"
read -r wx wy < <(origin "$win")
xdotool windowfocus --sync "$win"
sleep "${SCENARIO_ANALYSIS_WAIT:-6}"
stroke "$(at 370 150)" "$(at 420 140)" "$(at 470 150)" "$(at 520 140)"
sleep "${SCENARIO_CUTOUT_WAIT:-6}"
shot 9-control-file-stroke
xdotool windowfocus --sync "$win" key --clearmodifiers ctrl+s
if waitForExit "$pid" 60; then
    [ "$exitCode" = 0 ] && ok "Save and Apply ended the run with 0" || fail "exit $exitCode"
else
    fail "Save and Apply did not end the run"
fi
if [ -f "$job/out.png" ]; then
    info=$(identify -format "%w %h %z %[channels]" "$job/out.png")
    echo "output PNG: $info"
    [ "$info" = "640 427 8 srgba" ] && ok "output is 8-bit RGBA at the input's size" \
        || fail "output PNG is $info"
    # The stroke's first point, in image pixels (the canvas shows the image at 993 / 640).
    alpha=$(convert "$job/out.png" -format "%[fx:int(255*p{130,35}.a)]" info:)
    [ "$alpha" = 0 ] && ok "alpha 0 under the stroke" || fail "alpha $alpha under the stroke"
    alphaRocket=$(convert "$job/out.png" -format "%[fx:int(255*p{322,208}.a)]" info:)
    [ "$alphaRocket" = 255 ] && ok "the rocket stays opaque" || fail "rocket alpha $alphaRocket"
else
    fail "no output PNG at imageOut"
fi

echo "== control-file mode, untouched"
rm -f "$job/out.png"
"$program" --xmlgp "$job/job.ctlx" &
pid=$!
win=$(waitForWindow "in\\.png \\(") || fail "window of in.png"
xdotool windowfocus --sync "$win"
sleep 3
xdotool windowfocus --sync "$win" key --clearmodifiers ctrl+q
if waitForExit "$pid" 60; then
    [ "$exitCode" = 0 ] && ok "untouched run ended with 0" || fail "untouched exit $exitCode"
else
    fail "untouched run did not end"
fi
[ -e "$job/out.png" ] && fail "an untouched run wrote $job/out.png" || ok "untouched run wrote nothing"

echo "failures: $failures"
exit "$failures"
