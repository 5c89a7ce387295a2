// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <stop_token>
#include <string>

#include "bus/PageBuffer.h"
#include "picture/GrayPicture.h"
#include "picture/PictureOptions.h"

namespace lcd {

// The picture converter: any picture to a 128 x 64 display picture, in one fixed order (the file's own
// orientation, transparency on white, rotation, flip, fit, gray level, invert, one-bit), so that the
// window's preview, the sending command and lcdctl convert, which all call it, can never differ.
//
// The expensive half reads the file and lays it on the display as gray levels; the cheap half
// (ToOneBit, picture/OneBit.h) makes pixels of those and can run again at once as a tone control moves.
// Errors are PictureError (picture/PictureError.h), one line naming the picture and the reason. See
// PictureDecoder for the formats read and what SVG needs of the caller.

// The first frame of a picture file laid on the display.
GrayPicture LoadGrayPicture(const std::string& path, const PictureGeometry& geometry);

// The same from bytes in memory; name stands for them in messages. Once `stop` is asked for it throws
// FramesAbandoned, at its reader's next read.
GrayPicture DecodeGrayPicture(const QByteArray& bytes, const std::string& name,
                              const PictureGeometry& geometry, std::stop_token stop = {});

// The whole pipeline at once: LoadGrayPicture, then ToOneBit.
PageBuffer ConvertPicture(const std::string& path, const PictureOptions& options);

}  // namespace lcd
