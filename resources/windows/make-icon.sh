#!/bin/sh
# Builds the program icon: 16, 24, 32 and 48 px as 32-bit images with alpha, 256 px as PNG.
# Usage: make-icon.sh OUT.ico PNG_DIR
# Takes the PNG of each size from PNG_DIR (any file name, matched by pixel size); a missing size
# is scaled from the largest picture there, and with no picture at all a plain mark is drawn.
set -eu
out=$1
dir=$2
convert=${CONVERT:-convert-im6.q16}
identify=${IDENTIFY:-identify-im6.q16}
command -v "$convert" >/dev/null 2>&1 || convert=convert
command -v "$identify" >/dev/null 2>&1 || identify=identify

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

largest="" largest_w=0
for f in "$dir"/*.png; do
  [ -e "$f" ] || continue
  w=$("$identify" -format '%w' "$f[0]")
  h=$("$identify" -format '%h' "$f[0]")
  [ "$w" = "$h" ] || continue
  [ -e "$tmp/$w.png" ] || "$convert" "$f" -background none PNG32:"$tmp/$w.png"
  if [ "$w" -gt "$largest_w" ]; then largest="$tmp/$w.png" largest_w=$w; fi
done

if [ -z "$largest" ]; then
  largest="$tmp/source.png"
  "$convert" -size 256x256 xc:none -fill '#1d3b6e' -draw 'circle 128,128 128,6' \
    -stroke '#ff3030' -strokewidth 14 -draw 'line 40,40 216,216' -draw 'line 40,216 216,40' \
    -stroke '#40a0ff' -draw 'line 128,20 128,236' PNG32:"$largest"
fi

set --
for s in 16 24 32 48 256; do
  [ -e "$tmp/$s.png" ] || "$convert" "$largest" -background none -resize "${s}x${s}!" PNG32:"$tmp/$s.png"
  set -- "$@" "$tmp/$s.png"
done
# ImageMagick writes the entries below 256 px as 32-bit BMP with alpha and the 256 px one as PNG.
"$convert" "$@" "$out"
