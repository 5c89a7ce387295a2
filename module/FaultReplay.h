// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "bus/PageBuffer.h"
#include "bus/PinListener.h"
#include "module/BusRecorder.h"
#include "module/ModuleModel.h"
#include "module/WiringFault.h"
#include "module/WiringLayer.h"

namespace lcd {

// A recorded command: its steps and the levels as they stood before the first one.
struct ReplayTrace {
    std::span<const RecordedStep> steps;
    PinLevels start = IdleLevels;
    // The steps are a logic analyser's capture, which began with the module already running: a module
    // replaying it is taken as running (ModuleModel::AssumeRunning), the start levels being those the
    // capture began with, rather than switched on with its power-up RAM and both halves off.
    bool fromCapture = false;
};

// A command's recording; a capture's is marked so by whoever replayed it (TraceOf cannot tell).
ReplayTrace TraceOf(const BusRecorder& recorder);

// A module just switched on behind one wiring, while the port side held the given levels (so they make
// no edge of E); or, fromCapture, met already running with those levels.
class WiredModule : public PinListener {
  public:
    explicit WiredModule(WiringFault fault, PinLevels start = IdleLevels, bool fromCapture = false);

    void PinsSet(PinLevels levels, LineGroup set, std::int64_t timestampNs) override {
        wiring_.PinsSet(levels, set, timestampNs);
    }
    PageBuffer Image() const { return model_.Snapshot().VisiblePages(); }

  private:
    ModuleModel model_;
    WiringLayer wiring_{model_};
};

// The correct wiring and every single fault side by side, all hearing the same writes: one run of a
// command shows what each wiring makes of it.
class EveryWiring : public PinListener {
  public:
    explicit EveryWiring(PinLevels start = IdleLevels, bool fromCapture = false);

    void PinsSet(PinLevels levels, LineGroup set, std::int64_t timestampNs) override;
    // [0] the correct wiring, [i + 1] AllFaults()[i].
    std::vector<PageBuffer> Images() const;

  private:
    std::vector<std::unique_ptr<WiredModule>> modules_;
};

// What a module just switched on, while the port side held the trace's start levels, shows after the
// trace has gone through the given wiring.
PageBuffer ReplayImage(const ReplayTrace& trace, WiringFault fault);

// Rewires a live module and shows on it what the last command makes of the new wiring: the module is
// switched on afresh while the port side holds the levels as that command began (or taken as running
// as the replayed capture began), and the command's steps go through the new wiring again. The timing
// results of the replay are dropped. Afterwards the layer holds the levels as the recording left them:
// as the port does after a command, as the capture ended after a capture's. For the window's thread while
// no command runs.
void RewireAndReplay(WiringLayer& wiring, ModuleModel& model, WiringFault fault,
                     const ReplayTrace& lastCommand);

// The wirings that give one picture.
struct FaultGroup {
    PageBuffer image;
    std::vector<WiringFault> faults;  // CorrectWiring, when present, comes first
};

// The trace through the correct wiring and through every single fault, grouped by picture: the correct
// wiring's group first (with the faults this trace cannot tell from it), then the others in the order
// of AllFaults by their first member.
std::vector<FaultGroup> ReplayAllWirings(const ReplayTrace& trace);

// The same, from pictures already made: images[0] for the correct wiring, images[i + 1] for
// AllFaults()[i].
std::vector<FaultGroup> GroupByImage(const std::vector<PageBuffer>& images);

}  // namespace lcd
