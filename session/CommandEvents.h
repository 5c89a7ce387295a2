// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

#include "picture/BitmapToShow.h"

namespace lcd {

// What a running command tells the face that started it, on the command thread, as it happens. A face
// hands on what it needs to its own thread; nothing here may touch a widget.
class CommandEvents {
  public:
    virtual ~CommandEvents() = default;
    // The wiring check has drawn its step `step` (WiringCheckSteps()[step]); the wait for the next one
    // follows.
    virtual void WiringCheckStepShown(std::size_t /*step*/) {}
    // Show BMP has read its file and is about to send it: a face that previews the picture shows it now.
    virtual void BitmapRead(const BitmapToShow& /*bitmap*/) {}
};

}  // namespace lcd
