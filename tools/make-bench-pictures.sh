#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the large pictures bench/picture_bench converts: one synthetic, photo-like 6000 x 4000 picture
# (ImageMagick's plasma fractal with a fixed seed, so no footage is needed) as a JPEG (quality 90) and a PNG,
# in the folder given as $1 (default build/bench-pictures). They are far too large to keep in the
# repository; this makes them again in about a minute. Then:
#   LCD_BENCH_PICTURES=DIR build/bench/picture_bench
set -euo pipefail
folder="${1:-build/bench-pictures}"
command -v convert >/dev/null || { echo "convert is missing: install the Debian package imagemagick" >&2; exit 1; }
mkdir -p "$folder"
convert -size 6000x4000 -seed 7 plasma:fractal -blur 0x2 -quality 90 "$folder/photo-6000x4000.jpg"
convert "$folder/photo-6000x4000.jpg" "$folder/photo-6000x4000.png"
ls -l "$folder"/photo-6000x4000.*
