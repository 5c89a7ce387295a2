#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "display/PageBuffer.h"
#include "module/BusRecorder.h"
#include "module/WiringFault.h"

namespace lcd {

// A recorded command: its writes and the registers as they stood before the first one.
struct ReplayTrace {
    std::span<const RecordedWrite> writes;
    std::uint8_t startControl = IdleControlValue;
    std::uint8_t startData = IdleDataValue;
};

ReplayTrace TraceOf(const BusRecorder& recorder);

// What a module just switched on, while the port held the trace's start registers, shows after the
// trace has gone through the given wiring.
PageBuffer ReplayImage(const ReplayTrace& trace, WiringFault fault);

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
