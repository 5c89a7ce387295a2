#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the hostile picture files the converter must answer within seconds and under 1 GB: crafted by hand
here, with zlib and struct alone. Each was once a crash, a hang or minutes and gigabytes.

    make_hostile_pictures.py FOLDER [--small] [--jpeg PROGRESSIVE.jpg]

--small writes variants of a few kilobytes at most, the same idea at a size a fuzzer's corpus takes (the
recursion, the references and the structure are the same; the bombs and the work are smaller). --jpeg names a
progressive JPEG whose smallest later scan is repeated to make one of 15,000 scans (ImageMagick makes it in
run-fuzz.sh). The files are far too large to keep in the repository; bench/HostilePictureBench and the fuzz
run read them from FOLDER."""

import argparse
import os
import struct
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def compressed_rows(rows, row_bytes):
    """Rows of zero samples, each after its filter byte, deflated a hundred rows at a time."""
    packer = zlib.compressobj(9)
    row = b"\0" * (1 + row_bytes)
    parts = [packer.compress(row * min(100, rows - at)) for at in range(0, rows, 100)]
    return b"".join(parts) + packer.flush()


def apng(width, height, depth, frames):
    """An RGBA animated PNG; frames are (width, height, x, y), the first the default image."""
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, 6, 0, 0, 0))
    out += chunk(b"acTL", struct.pack(">II", len(frames), 0))
    sequence = 0
    for index, (frame_width, frame_height, x, y) in enumerate(frames):
        out += chunk(b"fcTL", struct.pack(">IIIIIHHBB", sequence, frame_width, frame_height, x, y, 1, 100, 0, 0))
        sequence += 1
        pixels = compressed_rows(frame_height, frame_width * 4 * depth // 8)
        if index == 0:
            out += chunk(b"IDAT", pixels)
        else:
            out += chunk(b"fdAT", struct.pack(">I", sequence) + pixels)
            sequence += 1
    return out + chunk(b"IEND", b"")


def one_pixel_gif(screen, frames):
    """One-pixel frames on a large logical screen; LZW codes of 3 bits: clear, index 0, end."""
    codes = 4 | 0 << 3 | 5 << 6
    image = bytes([2, 2, codes & 0xFF, codes >> 8, 0])
    out = b"GIF89a" + struct.pack("<HHBBB", screen, screen, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff"
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    for i in range(frames):
        out += b"\x21\xf9\x04\x04\x02\x00\x00\x00"
        out += b"\x2c" + struct.pack("<HHHHB", i % screen, i * 7 % screen, 1, 1, 0) + image
    return out + b";"


def tall_tiff(height):
    """A one-bit picture one pixel wide, one deflated strip."""
    packer = zlib.compressobj(9)
    data = b"".join(packer.compress(b"\0" * min(10_000_000, height - at)) for at in range(0, height, 10_000_000))
    data += packer.flush()
    entries = [(256, 4, 1), (257, 4, height), (258, 3, 1), (259, 3, 8), (262, 3, 1), (273, 4, 8),
               (277, 3, 1), (278, 4, height), (279, 4, len(data))]
    directory = struct.pack("<H", len(entries))
    for tag, kind, value in entries:
        packed = struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value)
        directory += struct.pack("<HHI", tag, kind, 1) + packed
    return b"II*\0" + struct.pack("<I", 8 + len(data)) + data + directory + struct.pack("<I", 0)


def svg(body, attributes=""):
    return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="20" height="10"%s>%s</svg>\n' % (attributes, body)).encode()


def gzip_bomb(inflated):
    packer = zlib.compressobj(9, zlib.DEFLATED, 31)
    parts = [packer.compress(b'<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><!--')]
    block = b" " * min(inflated, 1 << 24)
    parts += [packer.compress(block) for _ in range(max(1, inflated // len(block)))]
    return b"".join(parts) + packer.compress(b'--><rect width="5" height="5"/></svg>') + packer.flush()


def gradient(stops):
    stop_list = "".join('<stop offset="%f" stop-color="#%02x0000"/>' % (i / stops, i % 256) for i in range(stops))
    return svg('<defs><linearGradient id="g">%s</linearGradient></defs><rect width="20" height="10" '
               'fill="url(#g)"/>' % stop_list)


def animated_webp(canvas, frame_bitstream):
    """Two frames at the top left of a canvas; frame_bitstream is a whole VP8L chunk of a 1 x 1 picture."""
    def riff(kind, data):
        return kind + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")

    def u24(value):
        return struct.pack("<I", value)[:3]

    body = b"WEBP" + riff(b"VP8X", bytes([0x12, 0, 0, 0]) + u24(canvas - 1) + u24(canvas - 1))
    body += riff(b"ANIM", struct.pack("<IH", 0xFFFFFFFF, 0))
    for _ in range(2):
        body += riff(b"ANMF", u24(0) * 4 + u24(100) + b"\0" + frame_bitstream)
    return b"RIFF" + struct.pack("<I", len(body)) + body


# A lossless 1 x 1 black picture's VP8L chunk, as libwebp (through ImageMagick) writes it.
ONE_PIXEL_VP8L = bytes.fromhex("5650384c0e0000002f00000000071011fd0f4444ff03")


def jpeg_of_many_scans(progressive, scans):
    """The JPEG with its smallest scan after the first repeated until it has that many."""
    segments, at = [], 2
    while at < len(progressive):
        marker = progressive[at + 1]
        if marker == 0xD9:
            segments.append((marker, at, at + 2))
            break
        end = at + 2 + struct.unpack(">H", progressive[at + 2:at + 4])[0]
        if marker == 0xDA:
            while not (progressive[end] == 0xFF and progressive[end + 1] != 0 and
                       not 0xD0 <= progressive[end + 1] <= 0xD7):
                end += 1
        segments.append((marker, at, end))
        at = end
    found = [(end - start, start, end) for marker, start, end in segments if marker == 0xDA]
    _, start, end = min(found[1:])
    eoi = segments[-1][1]
    return progressive[:eoi] + progressive[start:end] * (scans - len(found)) + progressive[eoi:]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--small", action="store_true")
    parser.add_argument("--jpeg")
    options = parser.parse_args()
    small = options.small
    side = 64 if small else 10000
    os.makedirs(options.folder, exist_ok=True)
    files = {
        # Once laid out with tables as long as the picture: 2.9 GB.
        "tall.tif": tall_tiff(40_000 if small else 100_000_000),
        # A gzip bomb: 1 MB that inflated to a gigabyte.
        "bomb.svgz": gzip_bomb((1 << 20) if small else (1 << 30)),
        # Three 100-megapixel frames at 16 bits a sample: 1.9 GB.
        "deep-frames.png": apng(side, side, 16, [(side, side, 0, 0)] * 3),
        # One-pixel frames on a 100-megapixel screen: half an hour as a C array.
        "pixel-frames.gif": one_pixel_gif(10000, 150 if small else 10000),
        # An animated WebP whose canvas is over Qt's default 128 MB: all its frames wherever it is opened.
        "large-canvas.webp": animated_webp(6000, ONE_PIXEL_VP8L),
        # SVGs that read other files: itself (the stack overflowed), each other, a pipe (blocked for ever).
        "self.svg": svg('<image width="20" height="10" xlink:href="self.svg"/>'),
        "one.svg": svg('<image width="20" height="10" xlink:href="other.svg"/>'),
        "other.svg": svg('<image width="20" height="10" xlink:href="one.svg"/>'),
        "stdin.svg": svg('<image width="20" height="10" xlink:href="/dev/stdin"/>'),
        "style-sheet.svg": b'<?xml-stylesheet type="text/css" href="/dev/stdin"?>\n' + svg(""),
        # Half a minute for 200,000 gradient stops.
        "stops.svg": gradient(1001 if small else 200_000),
        # A GIF of no image, which got two different messages.
        "empty.gif": b"GIF89a" + struct.pack("<HHBBB", 10, 10, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff;",
    }
    if not small:
        # The same as an animated PNG, whose default image (the first frame) fills the canvas.
        files["pixel-frames.png"] = apng(10000, 10000, 8, [(10000, 10000, 0, 0)] +
                                         [(1, 1, i % 10000, i * 7 % 10000) for i in range(9999)])
    if options.jpeg:
        with open(options.jpeg, "rb") as source:
            files["scans.jpg"] = jpeg_of_many_scans(source.read(), 150 if small else 15_000)
    for name, contents in files.items():
        with open(os.path.join(options.folder, name), "wb") as out:
            out.write(contents)


if __name__ == "__main__":
    main()
