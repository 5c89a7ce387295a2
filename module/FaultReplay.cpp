// SPDX-License-Identifier: GPL-3.0-or-later
#include "FaultReplay.h"

#include "display/PortRegisters.h"

namespace lcd {

ReplayTrace TraceOf(const BusRecorder& recorder) {
    return ReplayTrace{recorder.Writes(), recorder.StartControl(), recorder.StartData()};
}

namespace {

template <typename Listener>
void Replay(const ReplayTrace& trace, Listener& listener) {
    for (const RecordedWrite& write : trace.writes) {
        listener.PortWritten(write.address, write.value, write.timestampNs);
    }
}

// The module powered up behind the wiring while the registers hold the given values.
void PowerUpAt(WiringLayer& wiring, ModuleModel& model, std::uint8_t control, std::uint8_t data,
               std::int64_t atNs, bool fromCapture) {
    if (fromCapture) {
        // The capture's first levels are where its module already stood: no edge.
        model.PowerUpAsCaptureStarts(false);
    }
    wiring.PortWritten(DataRegister, data, atNs);
    wiring.PortWritten(ControlRegister, control, atNs);
    if (!fromCapture) {
        // Whatever those levels did to the controllers happened before power came.
        model.PowerCycle();
    }
}

}  // namespace

WiredModule::WiredModule(WiringFault fault, std::uint8_t startControl, std::uint8_t startData,
                         bool fromCapture) {
    wiring_.SetFault(fault);
    PowerUpAt(wiring_, model_, startControl, startData, 0, fromCapture);
}

EveryWiring::EveryWiring(std::uint8_t startControl, std::uint8_t startData, bool fromCapture) {
    modules_.reserve(AllFaults().size() + 1);
    modules_.push_back(std::make_unique<WiredModule>(CorrectWiring, startControl, startData, fromCapture));
    for (const WiringFault fault : AllFaults()) {
        modules_.push_back(std::make_unique<WiredModule>(fault, startControl, startData, fromCapture));
    }
}

void EveryWiring::PortWritten(std::uint16_t address, std::uint16_t value, std::int64_t timestampNs) {
    for (const auto& module : modules_) {
        module->PortWritten(address, value, timestampNs);
    }
}

std::vector<PageBuffer> EveryWiring::Images() const {
    std::vector<PageBuffer> images;
    images.reserve(modules_.size());
    for (const auto& module : modules_) {
        images.push_back(module->Image());
    }
    return images;
}

PageBuffer ReplayImage(const ReplayTrace& trace, WiringFault fault) {
    WiredModule module(fault, trace.startControl, trace.startData, trace.fromCapture);
    Replay(trace, module);
    return module.Image();
}

void RewireAndReplay(WiringLayer& wiring, ModuleModel& model, WiringFault fault,
                     const ReplayTrace& lastCommand) {
    wiring.SetFault(fault);
    if (lastCommand.writes.empty() && !lastCommand.fromCapture) {
        model.PowerCycle();  // nothing to replay: the layer keeps the registers as the port holds them
    } else {
        const std::int64_t start = lastCommand.writes.empty() ? 0 : lastCommand.writes.front().timestampNs;
        PowerUpAt(wiring, model, lastCommand.startControl, lastCommand.startData, start,
                  lastCommand.fromCapture);
    }
    Replay(lastCommand, wiring);
    model.ResetTimingChecks();
}

std::vector<FaultGroup> GroupByImage(const std::vector<PageBuffer>& images) {
    const std::vector<WiringFault>& faults = AllFaults();
    std::vector<FaultGroup> groups;
    for (std::size_t i = 0; i < images.size() && i <= faults.size(); ++i) {
        const WiringFault wiring = i == 0 ? CorrectWiring : faults[i - 1];
        bool placed = false;
        for (FaultGroup& group : groups) {
            if (group.image == images[i]) {
                group.faults.push_back(wiring);
                placed = true;
                break;
            }
        }
        if (!placed) {
            groups.push_back(FaultGroup{images[i], {wiring}});
        }
    }
    return groups;
}

std::vector<FaultGroup> ReplayAllWirings(const ReplayTrace& trace) {
    EveryWiring wirings(trace.startControl, trace.startData, trace.fromCapture);
    Replay(trace, wirings);
    return GroupByImage(wirings.Images());
}

}  // namespace lcd
