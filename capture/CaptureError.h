// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>

namespace lcd {

// A capture that cannot be replayed, or a channel map or input format that cannot be read: one line
// saying what.
class CaptureError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace lcd
