// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "bus/PinListener.h"
#include "module/WiringFault.h"

namespace lcd {

class ModuleModel;

// Sits between what drives the pins (the bus, a capture) and the module model: hands the model, for every
// step, the levels the wiring puts on the module's pins. The model stays the correctly wired module it
// is; only what reaches its pins changes. Nothing here touches a real port, which takes each step before
// any listener hears of it.
//
// Threads: PinsSet and TakeLevels run on the thread that drives the pins; SetFault is for the window's
// thread while no command runs.
class WiringLayer : public PinListener {
  public:
    // Wired so from the start: the idle levels (E low) reach the model through any of the faults as the
    // model takes them before its first step.
    explicit WiringLayer(ModuleModel& module, WiringFault fault = CorrectWiring)
        : module_(module), fault_(fault) {}

    void PinsSet(PinLevels levels, LineGroup set, std::int64_t timestampNs) override;

    // From here on the port side stands at these levels, as though it always had: the module takes them
    // through the wiring with no edge and no change (ModuleModel::TakeLevels).
    void TakeLevels(PinLevels levels, std::int64_t timestampNs);

    // Rewires at once: the pins take the levels the port side, as it stands, gives through the new
    // wiring, as they would the moment a wire is changed (that may be an edge of E). A rewired module is
    // a module switched off and on again, so the caller then power-cycles the model.
    void SetFault(WiringFault fault);
    WiringFault Fault() const { return fault_; }
    // The levels the port side drives now.
    PinLevels Sent() const { return sent_; }

    // What the port side reads in each of `count` reads in a row made with `sent` (R/W high) and E raised:
    // the module's bytes through the wiring; a line nothing drives reads high, as the Arduino bridge's
    // pull-ups make it. Changes nothing. For the driving thread.
    std::vector<std::uint8_t> Answers(PinLevels sent, std::uint32_t count) const;

  private:
    ModuleModel& module_;
    WiringFault fault_;
    PinLevels sent_ = IdleLevels;
    std::int64_t lastTimestampNs_ = 0;
};

}  // namespace lcd
