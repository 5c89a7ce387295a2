// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <memory>

#include "display/PageBuffer.h"
#include "display/PortWriteListener.h"
#include "module/BusRecorder.h"
#include "module/ModuleModel.h"
#include "module/WiringFault.h"
#include "module/WiringLayer.h"

namespace lcd {

// A recorded command: its writes and the registers as they stood before the first one.
struct ReplayTrace {
    std::span<const RecordedWrite> writes;
    std::uint8_t startControl = IdleControlValue;
    std::uint8_t startData = IdleDataValue;
    // The writes replayed a logic analyser's capture: a module replaying it is powered up as a capture
    // starts (ModuleModel::PowerUpAsCaptureStarts), the start registers being the levels the capture began
    // with, rather than switched on with its power-up RAM and both halves off.
    bool fromCapture = false;
};

// A command's recording; a capture's is marked so by whoever replayed it (TraceOf cannot tell).
ReplayTrace TraceOf(const BusRecorder& recorder);

// A module just switched on behind one wiring, while the port held the given registers (so they make
// no edge of E); or, fromCapture, powered up as a capture starts with those registers as its levels.
class WiredModule : public PortWriteListener {
  public:
    explicit WiredModule(WiringFault fault, std::uint8_t startControl = IdleControlValue,
                         std::uint8_t startData = IdleDataValue, bool fromCapture = false);

    void PortWritten(std::uint16_t address, std::uint16_t value, std::int64_t timestampNs) override {
        wiring_.PortWritten(address, value, timestampNs);
    }
    PageBuffer Image() const { return model_.Snapshot().VisiblePages(); }

  private:
    ModuleModel model_;
    WiringLayer wiring_{model_};
};

// The correct wiring and every single fault side by side, all hearing the same writes: one run of a
// command shows what each wiring makes of it.
class EveryWiring : public PortWriteListener {
  public:
    explicit EveryWiring(std::uint8_t startControl = IdleControlValue, std::uint8_t startData = IdleDataValue,
                         bool fromCapture = false);

    void PortWritten(std::uint16_t address, std::uint16_t value, std::int64_t timestampNs) override;
    // [0] the correct wiring, [i + 1] AllFaults()[i].
    std::vector<PageBuffer> Images() const;

  private:
    std::vector<std::unique_ptr<WiredModule>> modules_;
};

// What a module just switched on, while the port held the trace's start registers, shows after the
// trace has gone through the given wiring.
PageBuffer ReplayImage(const ReplayTrace& trace, WiringFault fault);

// Rewires a live module and shows on it what the last command makes of the new wiring: the module is
// switched on afresh while the port holds the registers as that command began (or powered up as the
// replayed capture started), and the command's writes go through the new wiring again. The timing
// results of the replay are dropped. Afterwards the layer holds the registers as the recording left them:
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
