// SPDX-License-Identifier: GPL-3.0-or-later
#include "PngRows.h"

#include <spng.h>

#include <QIODevice>
#include <algorithm>
#include <climits>
#include <stdexcept>
#include <utility>

#include "picture/GrayRows.h"
#include "picture/PictureError.h"

namespace lcd {
namespace {

// What libspng may hold of the chunks other than the picture's own (text, colour profiles...): libpng
// refuses more than 8 MB for one chunk too, and this keeps a file full of them from filling memory.
constexpr std::size_t MaxChunkBytes = 8'000'000;
constexpr std::size_t MaxHeldChunkBytes = 16'000'000;

int ReadFromDevice(spng_ctx*, void* user, void* destination, std::size_t length) {
    auto& device = *static_cast<QIODevice*>(user);
    auto* at = static_cast<char*>(destination);
    while (length > 0) {
        const qint64 got = device.read(at, static_cast<qint64>(std::min<std::size_t>(length, INT_MAX)));
        if (got < 0) {
            return SPNG_IO_ERROR;
        }
        if (got == 0) {
            return SPNG_IO_EOF;
        }
        at += got;
        length -= static_cast<std::size_t>(got);
    }
    return 0;
}

}  // namespace

PngRows::PngRows(std::string name, std::stop_token stop)
    : name_(std::move(name)), stop_(std::move(stop)), context_(spng_ctx_new(0)) {
    if (context_ == nullptr) {
        throw std::bad_alloc();
    }
}

PngRows::~PngRows() {
    spng_ctx_free(context_);
}

std::unique_ptr<PngRows> PngRows::Open(QIODevice& device, const std::string& name, std::stop_token stop) {
    if (!device.seek(0)) {
        throw PictureError("Could not read " + QuotedPictureName(name) + ": " +
                           device.errorString().toStdString());
    }
    std::unique_ptr<PngRows> rows(new PngRows(name, std::move(stop)));
    spng_ctx* context = rows->context_;
    int result = spng_set_png_stream(context, ReadFromDevice, &device);
    if (result == 0) {
        result = spng_set_crc_action(context, SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    }
    if (result == 0) {
        result = spng_set_chunk_limits(context, MaxChunkBytes, MaxHeldChunkBytes);
    }
    spng_ihdr header{};
    if (result == 0) {
        result = spng_get_ihdr(context, &header);
    }
    if (result != 0) {
        rows->ThrowFailure(result);
    }
    if (header.interlace_method != SPNG_INTERLACE_NONE) {
        return nullptr;
    }
    // Every kind of PNG comes out as straight RGBA, its transparent colour made clear; sixteen bits a
    // channel are kept for GrayRows to lay on white at full depth.
    const bool sixteenBits = header.bit_depth == 16;
    const int format = sixteenBits ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
    result = spng_decode_image(context, nullptr, 0, format, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
    if (result != 0) {
        rows->ThrowFailure(result);
    }
    rows->size_ = {header.width, header.height};
    const std::size_t rowBytes = std::size_t{header.width} * (sixteenBits ? 8 : 4);
    rows->row_.resize(rowBytes);
    rows->rowImage_ =
        QImage(rows->row_.data(), static_cast<int>(header.width), 1, static_cast<qsizetype>(rowBytes),
               sixteenBits ? QImage::Format_RGBA64 : QImage::Format_RGBA8888);
    return rows;
}

void PngRows::Next(std::uint8_t* levels) {
    if (stop_.stop_requested()) {
        throw FramesAbandoned();
    }
    if (ended_) {
        throw std::logic_error("PngRows::Next was asked for a row past the picture's last");
    }
    const int result = spng_decode_row(context_, row_.data(), row_.size());
    if (result == SPNG_EOI) {  // the last row, and the chunks after the picture read and checked
        ended_ = true;
    } else if (result != 0) {
        ThrowFailure(result);
    }
    GrayRows(rowImage_).Read(0, 0, rowImage_.width(), levels);
}

void PngRows::ThrowFailure(int error) const {
    // A stopped device reads as an error.
    if (stop_.stop_requested()) {
        throw FramesAbandoned();
    }
    throw PictureError(QuotedPictureName(name_) + " could not be decoded: " + spng_strerror(error));
}

}  // namespace lcd
