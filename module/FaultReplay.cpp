#include "FaultReplay.h"

#include "display/PortRegisters.h"

namespace lcd {

ReplayTrace TraceOf(const BusRecorder& recorder) {
    return ReplayTrace{recorder.Writes(), recorder.StartControl(), recorder.StartData()};
}

WiredModule::WiredModule(WiringFault fault, std::uint8_t startControl, std::uint8_t startData) {
    wiring_.SetFault(fault);
    wiring_.PortWritten(DataRegister, startData, 0);
    wiring_.PortWritten(ControlRegister, startControl, 0);
    // Whatever those levels did to the controllers happened before power came.
    model_.PowerCycle();
}

EveryWiring::EveryWiring(std::uint8_t startControl, std::uint8_t startData) {
    modules_.reserve(AllFaults().size() + 1);
    modules_.push_back(std::make_unique<WiredModule>(CorrectWiring, startControl, startData));
    for (const WiringFault fault : AllFaults()) {
        modules_.push_back(std::make_unique<WiredModule>(fault, startControl, startData));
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

namespace {

template <typename Listener>
void Replay(const ReplayTrace& trace, Listener& listener) {
    for (const RecordedWrite& write : trace.writes) {
        listener.PortWritten(write.address, write.value, write.timestampNs);
    }
}

}  // namespace

PageBuffer ReplayImage(const ReplayTrace& trace, WiringFault fault) {
    WiredModule module(fault, trace.startControl, trace.startData);
    Replay(trace, module);
    return module.Image();
}

void RewireAndReplay(WiringLayer& wiring, ModuleModel& model, WiringFault fault,
                     const ReplayTrace& lastCommand) {
    wiring.SetFault(fault);
    if (!lastCommand.writes.empty()) {
        const std::int64_t start = lastCommand.writes.front().timestampNs;
        wiring.PortWritten(DataRegister, lastCommand.startData, start);
        wiring.PortWritten(ControlRegister, lastCommand.startControl, start);
    }
    model.PowerCycle();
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
    EveryWiring wirings(trace.startControl, trace.startData);
    Replay(trace, wirings);
    return GroupByImage(wirings.Images());
}

}  // namespace lcd
