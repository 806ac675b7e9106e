#!/usr/bin/env bash
# Makes the menu icons from a picture of the automaton itself: seed 5 after 13
# generations, the middle 480x480 cells, each lit cell widened by one pixel
# (so the sparse cells still read as colour when reduced), reduced smoothly;
# the small ones as blocks of its colours.
#   dist/make-icons.sh [BUILD_DIR]   (needs the headless tool and ImageMagick)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
work=$(mktemp -d)
"$build/chromasweep-headless" --seed 5 --generations 13 --quiet --png "$work/picture.png"
convert "$work/picture.png" -crop 480x480+80+0 +repage -morphology Dilate Square:1 "$work/square.png"
for size in 48 64 128 256; do
  convert "$work/square.png" -filter box -resize "${size}x$size" -strip \
    "$top/dist/icons/chromasweep-$size.png"
done
# At 16 to 32 pixels the cells would be colour noise: the same picture as 4 x
# 4 blocks, each the mean colour of its quarter of a quarter, brightened,
# with sharp edges.
for size in 16 22 24 32; do
  convert "$work/square.png" -filter box -resize 4x4 -channel RGB -auto-level -modulate 120,180 \
    -filter point -resize "${size}x$size" -strip "$top/dist/icons/chromasweep-$size.png"
done
rm -rf "$work"
