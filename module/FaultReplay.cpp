// SPDX-License-Identifier: GPL-3.0-or-later
#include "FaultReplay.h"

namespace lcd {

ReplayTrace TraceOf(const BusRecorder& recorder) {
    // fromCapture is left false, because a recorder cannot tell whether its steps came from a
    // capture.
    return ReplayTrace{recorder.Steps(), recorder.StartLevels()};
}

namespace {

template <typename Listener>
void Replay(const ReplayTrace& trace, Listener& listener) {
    // Every step goes to the listener in order, with its recorded timestamp.
    for (const RecordedStep& step : trace.steps) {
        listener.PinsSet(step.levels, step.set, step.timestampNs);
    }
}

// The module powered up behind the wiring while the port side holds the given levels, or, for a
// capture, met running with them: they make no edge either way.
void PowerUpAt(WiringLayer& wiring, ModuleModel& model, PinLevels start, std::int64_t atNs,
               bool fromCapture) {
    // The layer takes the start levels before the module is powered or assumed running, so the
    // first replayed step is compared with them and the start levels themselves make no edge.
    wiring.TakeLevels(start, atNs);
    if (fromCapture) {
        model.AssumeRunning(StepTimes::Untimed());
    } else {
        model.PowerCycle();
    }
}

}  // namespace

WiredModule::WiredModule(WiringFault fault, PinLevels start, bool fromCapture) {
    wiring_.SetFault(fault);
    PowerUpAt(wiring_, model_, start, 0, fromCapture);
}

EveryWiring::EveryWiring(PinLevels start, bool fromCapture) {
    // Room for the correct wiring plus one module per fault.
    modules_.reserve(AllFaults().size() + 1);
    // The correct wiring goes in first, then the faults in AllFaults order; Images() and
    // GroupByImage rely on this order.
    modules_.push_back(std::make_unique<WiredModule>(CorrectWiring, start, fromCapture));
    for (const WiringFault fault : AllFaults()) {
        modules_.push_back(std::make_unique<WiredModule>(fault, start, fromCapture));
    }
}

void EveryWiring::PinsSet(PinLevels levels, LineGroup set, std::int64_t timestampNs) {
    for (const auto& module : modules_) {
        module->PinsSet(levels, set, timestampNs);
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
    WiredModule module(fault, trace.start, trace.fromCapture);
    Replay(trace, module);
    return module.Image();
}

void RewireAndReplay(WiringLayer& wiring, ModuleModel& model, WiringFault fault,
                     const ReplayTrace& lastCommand) {
    wiring.SetFault(fault);
    // An empty trace that is not a capture only power-cycles the model; the layer's levels are
    // left as they are.
    if (lastCommand.steps.empty() && !lastCommand.fromCapture) {
        model.PowerCycle();  // nothing to replay: the layer keeps the levels as the port holds them
    } else {
        // The start levels are taken at the first step's time; an empty capture uses 0.
        const std::int64_t start = lastCommand.steps.empty() ? 0 : lastCommand.steps.front().timestampNs;
        PowerUpAt(wiring, model, lastCommand.start, start, lastCommand.fromCapture);
    }
    Replay(lastCommand, wiring);
    // Whatever the replay found about timing is dropped, and checking goes back to exact step
    // times.
    model.ResetTimingChecks();
}

std::vector<FaultGroup> GroupByImage(const std::vector<PageBuffer>& images) {
    const std::vector<WiringFault>& faults = AllFaults();
    std::vector<FaultGroup> groups;
    // The loop stops at the shorter of the image list and the list of known wirings, so any extra
    // images are ignored.
    for (std::size_t i = 0; i < images.size() && i <= faults.size(); ++i) {
        const WiringFault wiring = i == 0 ? CorrectWiring : faults[i - 1];
        bool placed = false;
        // A linear scan in the order the groups were created: the correct wiring (i = 0) heads its
        // own group, and the groups follow the order of their first members.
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
    EveryWiring wirings(trace.start, trace.fromCapture);
    Replay(trace, wirings);
    return GroupByImage(wirings.Images());
}

}  // namespace lcd
