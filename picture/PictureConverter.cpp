// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureConverter.h"

#include <QImage>

#include "picture/OneBit.h"
#include "picture/PictureDecoder.h"

namespace lcd {

GrayPicture LoadGrayPicture(const std::string& path, const PictureGeometry& geometry) {
    PictureDecoder decoder = PictureDecoder::OpenFile(path);
    return MakeGrayPicture(decoder.DecodeFrame(geometry), geometry);
}

GrayPicture DecodeGrayPicture(const QByteArray& bytes, const std::string& name,
                              const PictureGeometry& geometry, std::stop_token stop) {
    PictureDecoder decoder = PictureDecoder::FromBytes(bytes, name, std::move(stop));
    return MakeGrayPicture(decoder.DecodeFrame(geometry), geometry);
}

PageBuffer ConvertPicture(const std::string& path, const PictureOptions& options) {
    return ToOneBit(LoadGrayPicture(path, options.geometry), options.tone);
}

}  // namespace lcd
