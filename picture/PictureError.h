// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace lcd {

// Why a picture could not be turned into a display picture, in one line that names it: "'cat.png' is
// not a picture in a format this program reads". Thrown by the converter for every reason it refuses one.
class PictureError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A file's name as these messages show it: in single quotes, its control characters made visible.
std::string QuotedPictureName(const std::string& name);

// Decoding or laying out a picture was stopped, as its caller asked, before it was done.
class FramesAbandoned : public std::runtime_error {
  public:
    FramesAbandoned() : std::runtime_error("making the frames was abandoned") {}
};

// The picture is an SVG, which Qt draws with its font database, and no QGuiApplication has been created.
// Of its own type so that a program which makes one only when it needs it (lcdctl) can tell this case.
class PictureNeedsGuiApplication : public PictureError {
  public:
    using PictureError::PictureError;
};

}  // namespace lcd
