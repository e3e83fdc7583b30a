#!/bin/sh
# Assembles the program icon from square PNG pictures (16, 24, 32, 48 and 256 px, rendered from
# the SVG): the sizes below 256 px as 32-bit images with alpha, 256 px as PNG.
# Usage: make-icon.sh OUT.ico PNG...
set -eu
out=$1
shift
convert=${CONVERT:-convert-im6.q16}
command -v "$convert" >/dev/null 2>&1 || convert=convert
# ImageMagick writes the entries below 256 px as 32-bit BMP with alpha and the 256 px one as PNG.
"$convert" "$@" -background none "$out"
