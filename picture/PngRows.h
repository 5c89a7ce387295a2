// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "picture/PictureLayout.h"

class QIODevice;
struct spng_ctx;

namespace lcd {

// A PNG read a row at a time by libspng, so that even a 24-megapixel picture never lives whole in memory:
// each row's gray levels laid on white, as GrayRows gives those of the same picture decoded whole by Qt.
// CRCs are checked as libpng checks them for Qt: a damaged critical chunk is an error, an ancillary one is
// dropped. An interlaced PNG, whose rows come in seven passes, is not read this way (Open gives null).
class PngRows {
  public:
    // From the device's start; nothing is decoded yet. Throws PictureError when the header cannot be read.
    static std::unique_ptr<PngRows> Open(QIODevice& device, const std::string& name, std::stop_token stop);

    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;
    ~PngRows();

    PixelSize Size() const { return size_; }

    // The next row's levels, top to bottom, into levels[0 .. width). Throws PictureError for a damaged
    // file and FramesAbandoned once the stop is asked for.
    void Next(std::uint8_t* levels);

  private:
    PngRows(std::string name, std::stop_token stop);
    [[noreturn]] void ThrowFailure(int error) const;

    std::string name_;
    std::stop_token stop_;
    spng_ctx* context_ = nullptr;
    PixelSize size_;
    std::vector<unsigned char> row_;
    QImage rowImage_;  // row_ seen as a one-row picture, for GrayRows
    bool ended_ = false;
};

}  // namespace lcd
