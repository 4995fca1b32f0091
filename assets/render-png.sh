#!/usr/bin/env bash
# Renders the icon's pictures from its SVG source: ostrevan.png, the 32 x 32 one, in an indexed
# palette with a one-bit transparency mask, and ostrevan-SIZE.png in full colour with soft edges
# for the other sizes of the icon theme. The same SVG and tools give the same bytes: no time
# stamps or other metadata are written. Needs librsvg2-bin and imagemagick; run it after changing
# ostrevan.svg.
set -euo pipefail
cd "$(dirname "$0")"
scratch="$(mktemp)"
trap 'rm -f "$scratch"' EXIT

rsvg-convert -w 32 -h 32 ostrevan.svg -o "$scratch"
convert "$scratch" -strip -define png:color-type=3 PNG8:ostrevan.png

for size in 16 22 24 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" ostrevan.svg -o "$scratch"
    convert "$scratch" -strip PNG32:"ostrevan-$size.png"
done
