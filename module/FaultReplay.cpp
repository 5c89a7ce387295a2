#include "FaultReplay.h"

#include "display/PortRegisters.h"
#include "module/ModuleModel.h"
#include "module/WiringLayer.h"

namespace lcd {

ReplayTrace TraceOf(const BusRecorder& recorder) {
    return ReplayTrace{recorder.Writes(), recorder.StartControl(), recorder.StartData()};
}

PageBuffer ReplayImage(const ReplayTrace& trace, WiringFault fault) {
    ModuleModel model;
    WiringLayer wiring(model);
    wiring.SetFault(fault);
    // The port held these registers before the module was switched on, so they are no edge of E.
    const std::int64_t start = trace.writes.empty() ? 0 : trace.writes.front().timestampNs;
    wiring.PortWritten(DataRegister, trace.startData, start);
    wiring.PortWritten(ControlRegister, trace.startControl, start);
    model.PowerCycle();
    for (const RecordedWrite& write : trace.writes) {
        wiring.PortWritten(write.address, write.value, write.timestampNs);
    }
    return model.Snapshot().Image();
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
    std::vector<PageBuffer> images;
    images.reserve(AllFaults().size() + 1);
    images.push_back(ReplayImage(trace, CorrectWiring));
    for (const WiringFault fault : AllFaults()) {
        images.push_back(ReplayImage(trace, fault));
    }
    return GroupByImage(images);
}

}  // namespace lcd
