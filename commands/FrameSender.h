// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>

#include "bus/FrameRuns.h"
#include "bus/PageBuffer.h"

namespace lcd {

class DisplayBus;

// Sends the frames of a moving picture, each as the difference from what the module holds.
//
// Each controller keeps its own page and Y address, and Y moves on by one after every data byte (63 wraps
// to 0). So a frame goes out page by page and controller by controller, as the runs of changed columns
// (bus/FrameRuns.h): each run is its controller's Set page (left out when the controller is on that page
// already), its Set Y (left out when Y stands at the run's first column already) and the run's bytes,
// through DisplayBus like every command. A gap of one unchanged byte just before a run, after where Y
// stands, is sent too, rather than paying for a Set Y.
//
// The first frame goes out whole (WriteLCDPages), as does every frame after Forget() and the frame after a
// send that did not finish (a stop, a failure): what the module holds is then unknown.
class FrameSender {
  public:
    // wholeFrames: every frame sent whole, to compare with the difference.
    explicit FrameSender(bool wholeFrames = false) : wholeFrames_(wholeFrames) {}

    void Send(DisplayBus& bus, const PageBuffer& frame);

    // The next frame is sent whole.
    void Forget() { known_ = false; }

  private:
    // What the module holds and where each controller's addresses stand.
    struct Held {
        PageBuffer pages{};
        std::array<int, 2> page{};  // [0] left, [1] right
        std::array<int, 2> y{};
    };

    static void SendRun(DisplayBus& bus, const PageBuffer& frame, Held& held, const ChangedRun& run);

    bool wholeFrames_;
    Held held_;
    bool known_ = false;  // held_ is what the module holds
};

}  // namespace lcd
