// SPDX-License-Identifier: GPL-3.0-or-later
#include "WiringLayer.h"

#include "module/ModuleModel.h"

namespace lcd {

// The port-side levels and time are kept so that SetFault can later pass the same levels through
// another wiring.
void WiringLayer::PinsSet(PinLevels levels, LineGroup set, std::int64_t timestampNs) {
    sent_ = levels;
    lastTimestampNs_ = timestampNs;
    module_.PinsSet(Wired(fault_, levels), set, timestampNs);
}

void WiringLayer::TakeLevels(PinLevels levels, std::int64_t timestampNs) {
    sent_ = levels;
    lastTimestampNs_ = timestampNs;
    module_.TakeLevels(Wired(fault_, levels));
}

// Sends the unchanged port-side levels through the new wiring at the last step's time, so the
// module sees the change as a step then.
void WiringLayer::SetFault(WiringFault fault) {
    fault_ = fault;
    module_.PinsSet(Wired(fault_, sent_), LineGroup::Both, lastTimestampNs_);
}

std::vector<std::uint8_t> WiringLayer::Answers(PinLevels sent, std::uint32_t count) const {
    constexpr std::uint8_t PulledUp = 0xFF;
    std::vector<std::uint8_t> bytes;
    // E is raised before wiring, so the module answers as during a read strobe.
    for (const std::optional<std::uint8_t> driven :
         module_.Answers(Wired(fault_, sent.With(PinLevels::E, true)), count)) {
        // Every data-line fault maps the lines the same way in both directions.
        bytes.push_back(Wired(fault_, PinLevels{driven.value_or(PulledUp), 0}).data);
    }
    return bytes;
}

}  // namespace lcd
