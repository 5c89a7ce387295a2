// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>

namespace lcd {

// The gray levels of a decoded picture's pixels laid on white: qGray of each pixel over white, 0 black to
// 255 white. The formats Qt's readers give most often are read in place, 16 bits a channel laid on white at
// full depth before they are rounded to 8; any other is converted a tile of at most TilePixels pixels at a
// time, so no copy of a large picture is made, whatever its shape. Reading
// the columns of one tile row by row, top to bottom or bottom to top, converts each tile once.
class GrayRows {
  public:
    static constexpr int TilePixels = 4096;

    // The image must outlive this.
    explicit GrayRows(const QImage& image) : image_(image) {}

    // Row y's levels from column `from` up to, not including, `to`, into levels[0 .. to - from).
    void Read(int y, int from, int to, std::uint8_t* levels);

  private:
    const QImage& TileHolding(int x, int y);

    const QImage& image_;
    QImage tile_;  // ARGB32 premultiplied
    QRect tileArea_;
};

}  // namespace lcd
