// SPDX-License-Identifier: GPL-3.0-or-later
#include "WiringLayer.h"

#include "module/ModuleModel.h"

namespace lcd {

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

void WiringLayer::SetFault(WiringFault fault) {
    fault_ = fault;
    module_.PinsSet(Wired(fault_, sent_), LineGroup::Both, lastTimestampNs_);
}

}  // namespace lcd
