// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureConverter.h"

#include <QImage>

#include "picture/OneBit.h"
#include "picture/PictureDecoder.h"
#include "picture/PngRows.h"

namespace lcd {
namespace {

// A PNG goes into the layout a row at a time as it is decoded; any other picture is decoded whole first.
GrayPicture LayOutFirstFrame(PictureDecoder& decoder, const PictureGeometry& geometry) {
    if (const std::unique_ptr<PngRows> rows = decoder.StreamedPngRows()) {
        return MakeGrayPicture(
            rows->Size(), rows->HasTransparency(),
            [&rows](std::uint8_t* levels, std::uint8_t* transparency) { rows->Next(levels, transparency); },
            geometry);
    }
    return MakeGrayPicture(decoder.DecodeFrame(geometry), geometry);
}

}  // namespace

GrayPicture LoadGrayPicture(const std::string& path, const PictureGeometry& geometry) {
    PictureDecoder decoder = PictureDecoder::OpenFile(path);
    return LayOutFirstFrame(decoder, geometry);
}

GrayPicture DecodeGrayPicture(const QByteArray& bytes, const std::string& name,
                              const PictureGeometry& geometry, std::stop_token stop) {
    PictureDecoder decoder = PictureDecoder::FromBytes(bytes, name, std::move(stop));
    return LayOutFirstFrame(decoder, geometry);
}

PageBuffer ConvertPicture(const std::string& path, const PictureOptions& options) {
    return ToOneBit(LoadGrayPicture(path, options.geometry), options.tone);
}

}  // namespace lcd
