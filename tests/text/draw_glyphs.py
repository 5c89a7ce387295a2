#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws glyphs of a font file with Pillow, independently of the program under test, and prints each as
its lit pixels cut to their bounding box:

    U+0067 LEFT TOP      LEFT: columns from the pen to the first lit column; TOP: rows above the
    .#####               baseline of the first lit row
    ...
    (an empty line)

or "U+0020 empty" for a glyph that lights nothing.

    draw_glyphs.py truetype FILE PIXELS CODE...   through FreeType, without smoothing (Pillow's "1" mode)
    draw_glyphs.py pcf FILE CODE...               a PCF font (gzip-compressed or not) through Pillow's own
                                                  PCF reader, which is not FreeType's
"""
import gzip
import io
import sys

from PIL import Image, ImageDraw, ImageFont, PcfFontFile


def print_ink(code, image, pen_x, baseline_y):
    box = image.getbbox()
    if box is None:
        print("U+%04X empty" % code)
        return
    left, top, right, bottom = box
    print("U+%04X %d %d" % (code, left - pen_x, baseline_y - top))
    for y in range(top, bottom):
        print("".join("#" if image.getpixel((x, y)) else "." for x in range(left, right)))
    print()


def draw_truetype(path, pixels, codes):
    font = ImageFont.truetype(path, pixels)
    size = 4 * pixels
    pen_x, baseline_y = pixels, 2 * pixels
    for code in codes:
        image = Image.new("1", (size, size), 0)
        draw = ImageDraw.Draw(image)
        draw.fontmode = "1"
        draw.text((pen_x, baseline_y), chr(code), font=font, fill=1, anchor="ls")
        print_ink(code, image, pen_x, baseline_y)


def draw_pcf(path, codes):
    with open(path, "rb") as file:
        data = file.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    font = PcfFontFile.PcfFontFile(io.BytesIO(data))
    for code in codes:
        glyph = font.glyph[code]
        if glyph is None:
            sys.exit("U+%04X is not in %s" % (code, path))
        _advance, (x0, y0, _x1, _y1), _source, bitmap = glyph
        # dst's y0 is the bitmap's top row counted downwards from the baseline.
        image = Image.new("1", (bitmap.size[0] + 2, bitmap.size[1] + 2), 0)
        image.paste(bitmap, (1, 1))
        print_ink(code, image, 1 - x0, 1 - y0)


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("truetype", "pcf"):
        sys.exit(__doc__)
    if sys.argv[1] == "truetype":
        draw_truetype(sys.argv[2], int(sys.argv[3]), [int(code, 0) for code in sys.argv[4:]])
    else:
        draw_pcf(sys.argv[2], [int(code, 0) for code in sys.argv[3:]])


main()
