#pragma once

#include <stdexcept>

namespace lcd {

// Why a picture could not be turned into a display picture, in one line that names it: "'cat.png' is
// not a picture in a format this program reads". Thrown by the converter for every reason it refuses one.
class PictureError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace lcd
