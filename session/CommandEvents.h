#pragma once

#include <cstddef>
#include <string>

namespace lcd {

// What a running command tells the face that started it, on the command thread, as it happens. A face
// hands on what it needs to its own thread; nothing here may touch a widget.
class CommandEvents {
  public:
    virtual ~CommandEvents() = default;
    // The wiring check has drawn its step `step` (WiringCheckSteps()[step]); the wait for the next one
    // follows.
    virtual void WiringCheckStepShown(std::size_t /*step*/) {}
    // Show BMP is about to read the file for the display: a face that previews the picture does it now,
    // and throws when it cannot read it, which ends the command before anything is sent.
    virtual void BitmapShowing(const std::string& /*path*/) {}
};

}  // namespace lcd
