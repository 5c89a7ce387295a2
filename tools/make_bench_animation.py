#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes bench/bouncing-ball.gif, the animation bench/animation_bench plays.

A ball bounces from left to right and back over a still landscape (rolling hills, a sun, a fence), drawn
here in black and white at the display's own 128 x 64, so no footage is needed and what changes from frame
to frame is only the ball: the case sending each frame as its difference is made for. 48 frames of 40 ms
(25 frames a second), looping for ever. The GIF is written by this script, LZW coder included, so the bytes
are the same on every machine.

Usage:
  make_bench_animation.py                 write bench/bouncing-ball.gif
  make_bench_animation.py --check FILE    exit 1 if FILE differs from what would be written
  make_bench_animation.py --out FILE      write FILE instead

Python 3 standard library only.
"""

import argparse
import math
import os
import sys

WIDTH, HEIGHT = 128, 64
FRAMES = 48
DELAY_HUNDREDTHS = 4
BALL_RADIUS = 5

WHITE, BLACK = 0, 1  # the colour table's entries


def hill_top(x):
    """The height of the ground at column x: two rolling waves."""
    return 50 + 4 * math.sin(x / 11.0) + 2 * math.sin(x / 4.3 + 1.0)


def background():
    """The still landscape, as rows of colour indices."""
    rows = [[WHITE] * WIDTH for _ in range(HEIGHT)]
    for x in range(WIDTH):
        for y in range(int(round(hill_top(x))), HEIGHT):
            # The hills are hatched, so that the ball's shadow-free overlap with them shows.
            rows[y][x] = BLACK if (x + y) % 3 != 0 else WHITE
    # The sun: a ring with eight rays.
    sun_x, sun_y = 112, 12
    for y in range(HEIGHT):
        for x in range(WIDTH):
            distance = math.hypot(x - sun_x, y - sun_y)
            if 5.5 <= distance <= 7.0:
                rows[y][x] = BLACK
    for ray in range(8):
        angle = ray * math.pi / 4
        for step in range(9, 12):
            rows[int(round(sun_y + step * math.sin(angle)))][int(round(sun_x + step * math.cos(angle)))] = BLACK
    # A fence along the left hill: posts every six columns and a rail.
    for x in range(4, 40):
        top = int(round(hill_top(x)))
        if x % 6 == 4:
            for y in range(top - 8, top):
                rows[y][x] = BLACK
        rows[top - 6][x] = BLACK
    return rows


def ball_centre(frame):
    """Left to right and back over the frames, three bounces each way."""
    phase = frame / FRAMES
    travel = phase * 2 if phase < 0.5 else 2 - phase * 2
    x = 10 + travel * (WIDTH - 20)
    bounce = abs(math.sin(phase * 6 * math.pi))
    y = 40 - 28 * bounce
    return x, y


def frame_rows(still, frame):
    rows = [row[:] for row in still]
    centre_x, centre_y = ball_centre(frame)
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if math.hypot(x - centre_x, y - centre_y) <= BALL_RADIUS:
                rows[y][x] = BLACK
    return rows


def lzw(indices, minimum_code_size):
    """GIF's variable-length LZW: codes packed from the lowest bit, a clear code first and when the table
    is full, the end code last."""
    clear = 1 << minimum_code_size
    end = clear + 1
    out = bytearray()
    bits = 0
    bit_count = 0

    def put(code, size):
        nonlocal bits, bit_count
        bits |= code << bit_count
        bit_count += size
        while bit_count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            bit_count -= 8

    def fresh_table():
        return {bytes([i]): i for i in range(clear)}, end + 1, minimum_code_size + 1

    table, next_code, code_size = fresh_table()
    put(clear, code_size)
    word = b""
    for index in indices:
        longer = word + bytes([index])
        if longer in table:
            word = longer
            continue
        put(table[word], code_size)
        if next_code < 4096:
            table[longer] = next_code
            next_code += 1
            # The decoder adds each entry one code later, so it widens its codes one code later too.
            if next_code > (1 << code_size) and code_size < 12:
                code_size += 1
        else:
            put(clear, code_size)
            table, next_code, code_size = fresh_table()
        word = bytes([index])
    if word:
        put(table[word], code_size)
    put(end, code_size)
    if bit_count > 0:
        out.append(bits & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for start in range(0, len(data), 255):
        block = data[start:start + 255]
        out.append(len(block))
        out += block
    out.append(0)
    return bytes(out)


def little16(value):
    return bytes([value & 0xFF, value >> 8])


def gif():
    still = background()
    out = bytearray(b"GIF89a")
    out += little16(WIDTH) + little16(HEIGHT)
    out += bytes([0x80, WHITE, 0])  # a global colour table of two entries, white behind
    out += bytes([255, 255, 255, 0, 0, 0])
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01" + little16(0) + b"\x00"  # loop for ever
    for frame in range(FRAMES):
        out += b"\x21\xf9\x04" + bytes([0x04]) + little16(DELAY_HUNDREDTHS) + b"\x00\x00"  # keep the frame
        out += b"\x2c" + little16(0) + little16(0) + little16(WIDTH) + little16(HEIGHT) + b"\x00"
        pixels = [index for row in frame_rows(still, frame) for index in row]
        out += bytes([2]) + sub_blocks(lzw(pixels, 2))
    out += b"\x3b"
    return bytes(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", metavar="FILE")
    parser.add_argument("--out", metavar="FILE")
    arguments = parser.parse_args()
    made = gif()
    if arguments.check:
        with open(arguments.check, "rb") as existing:
            if existing.read() != made:
                print(arguments.check + " is not what tools/make_bench_animation.py makes; run it again",
                      file=sys.stderr)
                return 1
        return 0
    path = arguments.out or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench",
                                         "bouncing-ball.gif")
    with open(path, "wb") as target:
        target.write(made)
    return 0


if __name__ == "__main__":
    sys.exit(main())
