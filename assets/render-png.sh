#!/usr/bin/env bash
# Renders the 32 x 32 icon from its SVG source: an indexed palette with a one-bit transparency
# mask. Needs librsvg2-bin and imagemagick; run it after changing ostrevan.svg.
set -euo pipefail
cd "$(dirname "$0")"
scratch="$(mktemp)"
trap 'rm -f "$scratch"' EXIT
rsvg-convert -w 32 -h 32 ostrevan.svg -o "$scratch"
convert "$scratch" -strip -define png:color-type=3 PNG8:ostrevan.png
