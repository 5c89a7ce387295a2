// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <string>

class QIODevice;

namespace lcd {

// SVG text over this (inflated, for an .svgz) is refused: Qt builds a tree of the whole document before it
// draws anything, and 16 MB of shapes take it about 3 s and 190 MB.
inline constexpr qsizetype MaxSvgBytes = 16 << 20;

// A gradient of more stops than this is refused: Qt places each stop by looking through the ones before
// it, so a gradient's cost grows with the square of its stops (200,000 took half a minute).
inline constexpr int MaxGradientStops = 1000;

// The text of the SVG picture the device holds from its current position, inflated when it is gzipped (an
// .svgz), once it is known that Qt's SVG reader will draw it from that text alone and in bounded time and
// memory. Refused, with a PictureError naming the picture:
//   - a reference to another file: an <image> whose link is not a data: URL, or a style sheet named by an
//     xml-stylesheet instruction. Qt would read that file, which may be the picture itself (recursing until
//     the stack overflows), a pipe (blocking for ever) or anything else on the machine;
//   - a data: URL holding a picture over 100 megapixels, or an SVG that these checks refuse;
//   - text that is not well-formed XML, over MaxSvgBytes, or cut short (a gzip stream that ends early);
//   - a gradient of over MaxGradientStops stops.
QByteArray CheckedSvgText(QIODevice& device, const std::string& name);

}  // namespace lcd
