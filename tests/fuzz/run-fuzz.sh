#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzzers of the bitmap import, of the picture converter's decoding and of the frames of moving
# pictures with clang (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer) in the build directory given
# as $1 (default build-fuzz, relative to where this is run), runs the picture fuzzers once on every hostile
# picture, then each from a seed corpus for a third of about 60 seconds (FUZZ_SECONDS), and prints how many
# inputs each ran. Exits non-zero on any fault. The corpora start afresh and the mutations follow a fixed
# seed (FUZZ_SEED, default 1), so a run here meets the inputs CI meets, and a fault CI finds is found again
# by running this with the same seed.
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build_dir="${1:-build-fuzz}"
seconds="${FUZZ_SECONDS:-60}"
seed="${FUZZ_SEED:-1}"

cmake -S "$source_dir" -B "$build_dir" \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLCD_BUILD_FUZZERS=ON \
    -DLCD_SANITIZE=ON \
    -DLCD_BUILD_PANEL=OFF \
    -DBUILD_TESTING=OFF \
    -DLCD_WARNINGS_AS_ERRORS=ON
cmake --build "$build_dir" --target bitmap_import_fuzzer picture_decode_fuzzer animation_frames_fuzzer -j2

# Seeds: a bitmap written by ImageMagick (kept with the tests), an all-black one made here and the same
# with white as palette entry 0, all the full 1086 bytes with the 62-byte header, so the fuzzer starts
# from files the import is meant for; and a white-first one cut short in the middle of a row, whose
# missing bytes the preview and the display must both read as zero.
corpus="$build_dir/fuzz/bitmap_import_corpus"
artifacts="$build_dir/fuzz/artifacts/"
rm -rf "$build_dir/fuzz"
mkdir -p "$corpus" "$artifacts"
cp "$source_dir/tests/picture/fixtures/corner-marks.bmp" "$corpus/seed-corner-marks.bmp"
python3 - "$corpus/seed-all-black.bmp" "$corpus/seed-white-first.bmp" "$corpus/seed-short-white-first.bmp" <<'PY'
import struct, sys
header = b"BM" + struct.pack("<IHHI", 1086, 0, 0, 62)
header += struct.pack("<IiiHHIIiiII", 40, 128, 64, 1, 1, 0, 1024, 2835, 2835, 2, 2)
black_first = bytes([0, 0, 0, 0, 255, 255, 255, 0])
white_first = bytes([255, 255, 255, 0, 0, 0, 0, 0])
for path, contents in zip(sys.argv[1:], (header + black_first + bytes(1024), header + white_first + bytes(1024),
                                         header + white_first + b"\xff" * 538)):
    with open(path, "wb") as out:
        out.write(contents)
PY

# Seeds of the converter: a small picture in every format and depth of the decoding matrix
# (tests/picture/decoding-matrix.txt), made by ImageMagick, 12 x 7 and 70 x 70 (more pixels than one of
# GrayRows' tiles), and an SVG with text.
picture_corpus="$build_dir/fuzz/picture_decode_corpus"
mkdir -p "$picture_corpus"
command -v convert >/dev/null || { echo "convert is missing: install the Debian package imagemagick" >&2; exit 1; }
while IFS='|' read -r name making transparent; do
    case "$name" in ''|'#'*) continue ;; esac
    for size in 12x7 70x70; do
        drawing=(-size "$size" -seed 1 plasma:fractal)
        if [ "$transparent" = 1 ]; then
            drawing+=('(' -size "$size" gradient:white-black ')' -alpha off -compose CopyOpacity -composite)
        fi
        # shellcheck disable=SC2086  # the options are words, as the table gives them
        convert "${drawing[@]}" ${making//\{\}/$picture_corpus/seed-$name-$size}
    done
done <"$source_dir/tests/picture/decoding-matrix.txt"
cat >"$picture_corpus/seed.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"><rect width="10" height="10"/><text x="11" y="9">A</text></svg>
SVG

# The hostile pictures (tools/make_hostile_pictures.py) that were once a crash, a hang, minutes or gigabytes:
# seeds of each kind at a size the corpus takes, and at full size, inputs each fuzzer must answer within its
# time and memory limits before it fuzzes.
convert -size 2000x1500 xc:gray50 -interlace JPEG -quality 90 "$build_dir/fuzz/progressive.jpg"
hostile_small="$build_dir/fuzz/hostile-small"
hostile="$build_dir/fuzz/hostile"
python3 "$source_dir/tools/make_hostile_pictures.py" "$hostile_small" --small --jpeg "$build_dir/fuzz/progressive.jpg"
python3 "$source_dir/tools/make_hostile_pictures.py" "$hostile" --jpeg "$build_dir/fuzz/progressive.jpg"
for file in "$hostile_small"/*; do
    cp "$file" "$picture_corpus/seed-hostile-$(basename "$file")"
done

# Seeds of the frames: animated GIF and WebP by ImageMagick, and an animated PNG put together here (3 x 2
# RGBA frames, the default image the first, every dispose and blend operation).
frames_corpus="$build_dir/fuzz/animation_frames_corpus"
mkdir -p "$frames_corpus"
for format in gif webp; do
    convert -delay 5 -size 6x4 xc:white -fill black -draw "point 1,1" '(' -size 6x4 xc:white -fill black \
        -draw "point 4,2" ')' -loop 0 -layers Optimize "$frames_corpus/seed.$format"
done
python3 - "$frames_corpus/seed.png" <<'PY'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
def pixels(width, height, colour):
    return zlib.compress(b"".join(b"\0" + bytes(colour) * width for _ in range(height)))
frames = [  # width, height, x, y, delay numerator, denominator, dispose, blend, RGBA
    (3, 2, 0, 0, 1, 10, 0, 0, (0, 0, 0, 255)),
    (2, 1, 1, 0, 25, 1000, 1, 1, (255, 255, 255, 128)),
    (1, 2, 2, 0, 3, 0, 2, 0, (0, 0, 0, 0)),
]
out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 3, 2, 8, 6, 0, 0, 0))
out += chunk(b"acTL", struct.pack(">II", len(frames), 0))
sequence = 0
for index, (width, height, x, y, numerator, denominator, dispose, blend, colour) in enumerate(frames):
    out += chunk(b"fcTL", struct.pack(">IIIIIHHBB", sequence, width, height, x, y, numerator, denominator,
                                      dispose, blend))
    sequence += 1
    if index == 0:
        out += chunk(b"IDAT", pixels(width, height, colour))
    else:
        out += chunk(b"fdAT", struct.pack(">I", sequence) + pixels(width, height, colour))
        sequence += 1
out += chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(out)
PY
for file in "$hostile_small"/*.gif "$hostile_small"/*.png "$hostile_small"/*.webp; do
    cp "$file" "$frames_corpus/seed-hostile-$(basename "$file")"
done

# run_fuzzer NAME CORPUS MAX_LEN: runs build-fuzz's NAME on every full-size hostile picture once, then for
# its share of the time from the corpus. From the corpus a few bytes can declare a picture near the decoder's
# 100-megapixel limit (a GIF's screen, a WebP's canvas), honest work that takes seconds under the sanitizers
# on a busy machine, so an input there has a minute: a decoder that never returns is still caught.
run_fuzzer() {
    local name=$1 corpus=$2 max_len=$3 share=$((seconds / 3))
    local log="$build_dir/fuzz/$name.log"
    if [ "$name" != bitmap_import_fuzzer ]; then
        QT_QPA_PLATFORM=offscreen "$build_dir/tests/fuzz/$name" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$artifacts" "$hostile"/* >"$log" 2>&1 || {
            status=$?
            tail -n 60 "$log"
            echo "$name: FAULT on a hostile picture (exit $status); see $hostile"
            exit "$status"
        }
        echo "$name: every hostile picture answered within 10 s and 2 GB"
    fi
    QT_QPA_PLATFORM=offscreen "$build_dir/tests/fuzz/$name" \
        -seed="$seed" -max_total_time="$share" -max_len="$max_len" -timeout=60 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" >"$log" 2>&1 || {
        status=$?
        tail -n 60 "$log"
        echo "$name: FAULT (exit $status); the input is in $artifacts"
        exit "$status"
    }
    local runs
    runs="$(awk '/stat::number_of_executed_units:/ {print $2}' "$log")"
    tail -n 12 "$log"
    echo "$name: ${runs:-?} inputs run without a fault in ${share} s"
}

run_fuzzer bitmap_import_fuzzer "$corpus" 1200
run_fuzzer picture_decode_fuzzer "$picture_corpus" 4096
run_fuzzer animation_frames_fuzzer "$frames_corpus" 4096
