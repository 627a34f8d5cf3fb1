#!/usr/bin/env bash
# Draws the background library that ships beside the program (resources/backgrounds): studio
# sweeps, gentle gradients and calm textures a seller puts behind a product, every one made here
# from noise, gradients and blurs with ImageMagick, so the pictures are entirely our own.
#
#   scripts/make-backgrounds.sh [OUTPUT_FOLDER [NAME...]]
#
# OUTPUT_FOLDER (relative to the checkout) defaults to resources/backgrounds; with NAMEs (e.g.
# wood-oak) only those pictures are made again, and a NAME the library does not hold is an error.
#
# Every random step has a fixed seed, so a run repeats the committed pictures (up to the
# ImageMagick version). The pictures are 2000 x 1500 JPEGs; the background tool scales them to
# cover the canvas.
set -euo pipefail
# The picture-saving step ends each pipeline and notes what was made, so it runs in this shell.
shopt -s lastpipe
cd "$(dirname "$0")/.."

out=${1:-resources/backgrounds}
shift || true
only=" $* "
made=" "
mkdir -p "$out"
out=$(realpath "$out")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

W=2000
H=1500
SIZE=${W}x${H}
QUALITY=80

# --- Building blocks ---------------------------------------------------------------------------

# profile FILE EXPRESSION: a 1 x H grey column from an fx expression of j/h (0 top, 1 bottom),
# stretched to the full width. Cheap, since the expression runs on one column only.
profile() {
    convert -size 1x$H xc:gray -fx "$2" -scale "${SIZE}!" "$1"
}

# vignette FILE EDGE: white in the middle, falling smoothly to EDGE % brightness in the corners.
vignette() {
    convert -size "$((W * 3 / 2))x$((H * 3 / 2))" radial-gradient:white-black \
        -gravity center -crop "${SIZE}+0+0" +repage \
        -negate -evaluate pow 2 -negate -auto-level +level "$2%,100%" "$1"
}

# grain FILE SEED SIGMA [AMOUNT]: Gaussian noise around mid-grey, softened by SIGMA, spread
# AMOUNT % either side (default 8); overlaid it adds a fine texture and keeps smooth gradients from
# banding in the JPEG.
grain() {
    local amount=${4:-8}
    convert -seed "$2" -size "$SIZE" xc:gray50 -attenuate 0.6 +noise Gaussian \
        -colorspace gray -blur "0x$3" -auto-level -level 15%,85% \
        +level "$((50 - amount))%,$((50 + amount))%" "$1"
}

# mottle FILE SEED SCALE: large soft blotches around mid-grey, SCALE pixels across.
mottle() {
    convert -seed "$2" -size "$((W / $3 + 2))x$((H / $3 + 2))" xc:gray50 +noise Random \
        -colorspace gray -blur 0x1 -resize "${SIZE}^" -gravity center -extent "$SIZE" \
        -blur "0x$(($3 / 3))" -auto-level -level 25%,75% "$1"
}

# wanted NAME: whether this run makes the picture NAME.
wanted() {
    [ "$only" = "  " ] || [[ $only == *" $1 "* ]]
}

# draw NAME COMMAND...: runs COMMAND, which makes the picture NAME, when this run wants it.
draw() {
    if wanted "$1"; then
        shift
        "$@"
    fi
}

# save NAME: writes the current picture (on stdin as MIFF) as a progressive JPEG.
save() {
    convert miff:- -colorspace sRGB -type TrueColor -sampling-factor 4:2:0 -interlace JPEG \
        -strip -quality "$QUALITY" "$out/$1.jpg"
    echo "made $1.jpg ($(stat -c %s "$out/$1.jpg") bytes)"
    made+="$1 "
}

# --- Studio sweeps -----------------------------------------------------------------------------

# sweep NAME WALL HORIZON FLOOR LIGHT: a seamless paper sweep lit from the front: the wall at the
# top, a bright band where the paper curves, the floor below, a soft pool of light in the middle.
sweep() {
    local name=$1 wall=$2 horizon=$3 floor=$4 light=$5
    # How much of the bright curve's colour each row takes: rising down the wall towards the curve,
    # which catches the most light, falling again across the floor towards the viewer.
    profile shape.miff "j/h<0.62 ? pow(sin((j/h)/0.62*pi/2),1.6) : 1-0.75*pow((j/h-0.62)/0.38,1.2)"
    vignette vig.miff "$light"
    grain grain.miff 11 0.8 3
    convert -size "$SIZE" "gradient:$wall-$floor" \( -size "$SIZE" "xc:$horizon" \) shape.miff \
        -composite vig.miff -compose multiply -composite \
        grain.miff -compose overlay -composite miff:- | save "$name"
}

# --- Gradients ---------------------------------------------------------------------------------

# gradient NAME SPARSE_COLOURS: a smooth field through the given colour points (Shepards), with a
# fine grain against banding.
gradient() {
    local name=$1
    shift
    grain grain.miff 23 1.2 3
    convert -size "$SIZE" xc: -sparse-color Shepards "$*" -blur 0x40 \
        grain.miff -compose overlay -composite miff:- | save "$name"
}

# --- Textures ----------------------------------------------------------------------------------

paper() {
    mottle clouds.miff 31 110
    mottle tooth.miff 32 5
    # Fibres: short thin strands, a little darker or lighter than the sheet, at every angle.
    local draw=""
    RANDOM=33
    for _ in $(seq 1 900); do
        local x=$((RANDOM % W)) y=$((RANDOM % H)) dx=$((RANDOM % 25 - 12)) dy=$((RANDOM % 25 - 12))
        local bend=$((RANDOM % 13 - 6))
        local shade="rgba(120,100,70,0.13)"
        ((RANDOM % 3 == 0)) && shade="rgba(255,255,250,0.45)"
        draw+="stroke $shade path 'M $x,$y q $((dx - dy * bend / 10)),$((dy + dx * bend / 10)) $((dx * 2)),$((dy * 2))' "
    done
    vignette vig.miff 93
    convert -size "$SIZE" xc:'#f1e9d6' \
        \( clouds.miff +level 40%,60% \) -compose softlight -composite \
        \( tooth.miff +level 42%,58% \) -compose overlay -composite \
        -fill none -strokewidth 1.1 -draw "$draw" -blur 0x0.4 \
        vig.miff -compose multiply -composite \
        miff:- | save paper-cream
}

linen() {
    # Threads: noise pulled out along the weft and along the warp (drawn larger, so that the
    # blur has no edges), then woven together.
    local big=$((W + 200))x$((H + 200))
    convert -seed 51 -size "$big" xc:gray50 +noise Random -colorspace gray \
        -motion-blur 0x40+0 -gravity center -crop "${SIZE}+0+0" +repage \
        -auto-level -level 20%,80% weft.miff
    convert -seed 52 -size "$big" xc:gray50 +noise Random -colorspace gray \
        -motion-blur 0x40+90 -gravity center -crop "${SIZE}+0+0" +repage \
        -auto-level -level 20%,80% warp.miff
    # A fine over-under pattern, three pixels to a thread.
    convert -size 6x6 xc:gray50 -fx "((floor(i/3)+floor(j/3))%2==0) ? 0.60 : 0.42" \
        -write mpr:weave +delete -size "$SIZE" tile:mpr:weave -blur 0x0.6 weave.miff
    mottle slubs.miff 53 160
    convert weft.miff warp.miff -compose blend -define compose:args=50 -composite \
        weave.miff -compose overlay -composite +level 25%,75% threads.miff
    convert -size "$SIZE" xc:'#d8ccb3' \
        threads.miff -compose overlay -composite \
        \( slubs.miff +level 44%,56% \) -compose softlight -composite \
        \( -size "$SIZE" gradient:white-'#e6dece' \) -compose multiply -composite \
        miff:- | save linen-natural
}

# wood NAME SEED LIGHT DARK: five planks of grain, each its own cut, with dark seams between.
wood() {
    local name=$1 seed=$2 light=$3 dark=$4
    local planks=5
    local plank=$((H / planks))
    local files=()
    for p in $(seq 1 $planks); do
        # Growth rings: a soft field stretched far along the plank, gently waved, then folded
        # into thin dark lines of late wood; fine pores ride on top.
        convert -seed "$((seed + p))" -size "$((W / 250))x$((plank / 6))" xc:gray50 \
            +noise Random -colorspace gray -resize "${W}x$((plank + 60))!" -auto-level \
            -virtual-pixel mirror -wave "$((4 + p))x$((1200 + p * 200))" \
            -gravity center -crop "${W}x${plank}+0+0" +repage \
            -function Sinusoid "$((5 + p % 3)),$((p * 40))" -evaluate pow 0.45 \
            \( -seed "$((seed + 10 + p))" -size "$((W / 20))x$((plank / 2))" xc:gray50 \
               +noise Random -colorspace gray -resize "${W}x${plank}!" -auto-level \
               +level 42%,58% \) -compose overlay -composite \
            +level "$((10 + p % 2 * 5))%,$((100 - p % 3 * 4))%" \
            \( -size "${W}x3" xc:black \) -gravity north -compose over -composite \
            "plank-$p.miff"
        files+=("plank-$p.miff")
    done
    convert "${files[@]}" -append -resize "${SIZE}!" grain.miff
    grain fine.miff "$((seed + 99))" 0.6 5
    convert grain.miff \( -size 1x256 "gradient:$dark-$light" \) -clut \
        fine.miff -compose overlay -composite miff:- | save "$name"
}

# marble NAME SEED BASE VEIN: a stone slab with soft clouds, a few flowing veins and hairlines.
marble() {
    local name=$1 seed=$2 base=$3 vein=$4
    # Turbulence: large smooth swirls, with a finer wander on top.
    convert -seed "$seed" -size "$((W / 8))x$((H / 8))" plasma:fractal -colorspace gray \
        -blur 0x3 -auto-level -resize "${SIZE}!" large.miff
    convert -seed "$((seed + 1))" -size "$((W / 3))x$((H / 3))" plasma:fractal -colorspace gray \
        -blur 0x2 -auto-level -resize "${SIZE}!" small.miff
    convert -size "$SIZE" xc: -sparse-color Barycentric "0,0 black $W,$H white" diagonal.miff
    # Veins lie where a wave over the turbulent diagonal crosses its middle.
    convert diagonal.miff large.miff -compose Mathematics -define compose:args=0,0.45,0.45,0 \
        -composite small.miff -compose Mathematics -define compose:args=0,0.12,0.88,0 \
        -composite -function Sinusoid 3,0 -fx "abs(u-0.5)*2" -evaluate pow 0.16 veins.miff
    convert diagonal.miff -flop small.miff -compose Mathematics \
        -define compose:args=0,0.5,0.5,0 -composite \
        -function Sinusoid 5,30 -fx "abs(u-0.5)*2" -evaluate pow 0.07 hairlines.miff
    convert veins.miff \( hairlines.miff +level 40%,100% \) -compose multiply -composite \
        -blur 0x1.3 mask.miff
    grain fine.miff "$((seed + 2))" 0.5 4
    convert -size "$SIZE" "xc:$vein" -size "$SIZE" "xc:$base" mask.miff -composite \
        \( large.miff -blur 0x30 +level 38%,62% \) -compose softlight -composite \
        fine.miff -compose overlay -composite miff:- | save "$name"
}

# Blurred lights: out-of-focus discs of warm light over a dark room.
bokeh() {
    local small=$((W / 2))x$((H / 2))
    local draw=""
    RANDOM=71
    for _ in $(seq 1 90); do
        local x=$((RANDOM % (W / 2))) y=$((RANDOM % (H / 2))) r=$((12 + RANDOM % 60))
        local hue=$((RANDOM % 4))
        local colour
        case $hue in
        0) colour="rgba(255,196,110,0.35)" ;;
        1) colour="rgba(255,230,170,0.30)" ;;
        2) colour="rgba(255,150,90,0.28)" ;;
        *) colour="rgba(250,240,220,0.22)" ;;
        esac
        draw+="fill $colour circle $x,$y $((x + r)),$y "
    done
    convert -size "$small" xc: -sparse-color Barycentric \
        "0,0 #1d1620 $((W / 2)),0 #2a1d1a 0,$((H / 2)) #120e14" \
        -draw "$draw" -blur 0x7 -resize "${SIZE}!" -blur 0x4 lights.miff
    grain fine.miff 72 1.0
    convert lights.miff fine.miff -compose overlay -composite miff:- | save light-bokeh
}

# Sun through a window: soft diagonal bars of warm light across a pale plaster wall.
windowLight() {
    convert -size "$((W * 2))x$((H * 2))" xc:black -fill white \
        -draw "rectangle 1100,0 1500,3000 rectangle 1650,0 2050,3000 rectangle 2200,0 2600,3000" \
        -draw "rectangle 0,1350 4000,1420" \
        -distort SRT 28 -gravity center -crop "${SIZE}+0+0" +repage \
        -resize 25% -blur 0x30 -resize "${SIZE}!" -level 0%,105% bars.miff
    mottle plaster.miff 81 60
    grain fine.miff 82 0.9 5
    convert -size "$SIZE" xc:'#b3a089' \
        \( -size "$SIZE" xc:'#fbe9cc' \) bars.miff -composite \
        \( plaster.miff +level 45%,55% \) -compose softlight -composite \
        fine.miff -compose overlay -composite miff:- | save window-light
}

# Smooth concrete: a sandy surface with larger stains on a cool grey.
concrete() {
    mottle stains.miff 91 120
    mottle patches.miff 92 30
    mottle sand.miff 93 4
    grain fine.miff 94 0.7
    convert -size "$SIZE" xc:'#a9aaa8' \
        \( stains.miff +level 40%,60% \) -compose softlight -composite \
        \( patches.miff +level 45%,55% \) -compose softlight -composite \
        \( sand.miff +level 44%,56% \) -compose overlay -composite \
        fine.miff -compose overlay -composite \
        \( -size "$SIZE" gradient:'#f2f2f2'-'#d0d0d0' \) -compose multiply -composite \
        miff:- | save concrete-grey
}

# --- The library -------------------------------------------------------------------------------

draw studio-white sweep studio-white '#dedede' '#fbfbfa' '#e9e9e8' 88
draw studio-grey sweep studio-grey '#8c8e91' '#c9cbce' '#a3a5a8' 75
draw studio-charcoal sweep studio-charcoal '#1f2023' '#55575c' '#2c2d31' 45
draw studio-blue sweep studio-blue '#5d7590' '#a9bfd5' '#7890aa' 70
draw gradient-peach gradient gradient-peach \
    "0,0 #f7c9a8 $W,0 #fde8d4 0,$H #f3b99a $W,$H #fff4ea"
draw gradient-sky gradient gradient-sky "0,0 #9fc3e6 $W,0 #c8ddf1 $((W / 2)),$H #f4f7fb"
draw gradient-sage gradient gradient-sage \
    "$((W / 2)),$((H / 3)) #e3ecdd 0,$H #9fb59a $W,$H #a8bca2 0,0 #c3d3bc $W,0 #c9d8c2"
draw gradient-dusk gradient gradient-dusk \
    "0,0 #3b3a6b $W,0 #6b4a7e $((W / 3)),$H #e59a86 $W,$H #f2c48f"
draw paper-cream paper
draw linen-natural linen
draw wood-oak wood wood-oak 101 '#f0d2a2' '#a8743e'
draw wood-walnut wood wood-walnut 201 '#8c5a36' '#2e1a10'
draw marble-white marble marble-white 301 '#f3f1ec' '#8c8c92'
draw marble-green marble marble-green 401 '#1e2b26' '#c7d2c5'
draw light-bokeh bokeh
draw window-light windowLight
draw concrete-grey concrete

for name in $only; do
    if [[ $made != *" $name "* ]]; then
        echo "make-backgrounds: the library has no picture named $name" >&2
        exit 2
    fi
done
