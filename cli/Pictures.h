// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "ConvertCommand.h"
#include "picture/GrayPicture.h"
#include "picture/PictureFrames.h"
#include "picture/PictureOptions.h"

namespace lcd::cli {

// A picture file laid on the display by the converter, for image and convert. An SVG, which Qt draws with
// its font database, first gets the QGuiApplication that needs: made once, when the first SVG is met, on
// the offscreen platform whatever QT_QPA_PLATFORM says (lcdctl shows no window and may run where there is
// no display), and kept until the program ends. For the main thread; throws PictureError as the converter
// does.
GrayPicture LoadPicture(const std::string& path, const PictureGeometry& geometry);

// play: the picture file read whole, and every frame of it decoded once with the options, so that a file
// damaged in any frame is refused before anything is written. Muted and given a QGuiApplication for an SVG
// as LoadPicture is; throws PictureError as the frames do.
std::shared_ptr<const PictureFileBytes> ReadPictureToPlay(const std::string& path,
                                                          const PictureOptions& options);

// convert: the input laid on the display, made pixels and written to the output, whole or not at all. A
// moving picture written to a .h or .c keeps every frame (NAME[FRAMES][1024] and NAME_ms[FRAMES]); to any
// other format, or with --frame N, one frame, and a line on `errors` says which. A frame beyond the
// picture's count is refused before anything is written. Several inputs go into one .h or .c, each as a
// single input would, under a name of its own (BatchNames); one that cannot be used writes nothing.
// Returns ExitDone, or ExitFailed having said why in one "lcdctl: " line on `errors`.
int RunConversion(const ConvertCommand& conversion, std::ostream& errors);

}  // namespace lcd::cli
