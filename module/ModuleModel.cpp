// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleModel.h"

namespace lcd {
namespace {

// Distinct seeds so that the two halves do not show the same garbage.
constexpr std::uint32_t LeftSeed = 0x1234'5678;
constexpr std::uint32_t RightSeed = 0x9E37'79B9;

// A change on DI or either chip select counts as an address change for the setup-time checks.
constexpr std::uint8_t AddressLines = PinLevels::DI | PinLevels::Selects;

}  // namespace

ModuleModel::ModuleModel() {
    PowerUp(controllers_[0], LeftSeed);
    PowerUp(controllers_[1], RightSeed);
}

void ModuleModel::PinsSet(PinLevels levels, LineGroup /*set*/, std::int64_t timestampNs) {
    // A relaxed load and store, not an atomic increment: this holds only while a single thread
    // calls PinsSet, and other threads can read the count without taking the lock.
    stepCount_.store(stepCount_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    const PinLevels before = pins_;
    pins_ = levels;
    lastStepNs_ = timestampNs;
    const bool wasHigh = before.High(PinLevels::E);
    // Edges are judged against pins_, which TakeLevels can set without making an edge.
    const bool falling = wasHigh && !levels.High(PinLevels::E);
    TimingChecker::Findings found;
    if (falling) {
        found |= checker_.Fall(timestampNs);
    }
    // In a read the module drives D0-D7 itself: no setup of the bus's to time.
    if (levels.data != before.data && !levels.High(PinLevels::RW)) {
        found |= checker_.DataChanged(timestampNs);
    }
    if ((levels.lines ^ before.lines) & AddressLines) {
        found |= checker_.AddressChanged(timestampNs);
    }
    if (!wasHigh && levels.High(PinLevels::E)) {
        found |= checker_.Rise(timestampNs);
    }
    // When untimed, the checker still follows the edges, but nothing it finds is reported.
    if (!timed_.load(std::memory_order_relaxed)) {
        found = {};
    }
    // A line that changes as E falls changes after the controllers took what it carried.
    const bool latches = falling && (before.High(PinLevels::CS1) || before.High(PinLevels::CS2));
    // If this step latches nothing and finds no timing fault, it returns without taking the lock.
    if (!latches && !found) {
        return;
    }
    // mutex_ guards the controllers, latches and timing report against Snapshot and Answers on
    // other threads.
    std::lock_guard lock(mutex_);
    RecordViolations(found, timestampNs);
    if (latches) {
        FallingEdge(before, timestampNs);
    }
}

void ModuleModel::FallingEdge(PinLevels latched, std::int64_t timestampNs) {
    // RW high as E falls ends a read, and a read stores nothing.
    if (latched.High(PinLevels::RW)) {
        ReadEnds(latched);
        return;
    }
    const bool selected[2] = {latched.High(PinLevels::CS1), latched.High(PinLevels::CS2)};
    const bool data = latched.High(PinLevels::DI);
    for (std::size_t i = 0; i < 2; ++i) {
        if (!selected[i]) {
            continue;
        }
        // Each selected controller is busy for BusyNs, counted from this falling edge.
        busyUntilNs_[i] = timestampNs + BusyNs;
        if (data) {
            WriteDisplayData(controllers_[i], latched.data);
        } else if (ExecuteInstruction(controllers_[i], latched.data) == InstructionKind::DisplayOnOff) {
            displayOnAssumed_[i] = false;
        }
    }
    // One bus transaction, however many controllers took it.
    if (data) {
        ++latched_.dataBytes;
    } else {
        ++latched_.Instructions(KindOfInstruction(latched.data));
    }
    MarkChanged();
}

void ModuleModel::ReadEnds(PinLevels latched) {
    const bool selected[2] = {latched.High(PinLevels::CS1), latched.High(PinLevels::CS2)};
    const bool data = latched.High(PinLevels::DI);
    for (std::size_t i = 0; i < 2; ++i) {
        // Only a data read moves anything: the byte at the address goes to the output latch and Y
        // advances. The next read therefore returns the byte latched by the one before it.
        if (selected[i] && data) {
            ControllerState& controller = controllers_[i];
            output_[i] = controller.ram[(controller.page & 0x07u) * 64u + (controller.y & 0x3Fu)];
            controller.y = (controller.y + 1) & 0x3F;
        }
    }
    // Status reads are counted as reads too.
    ++latched_.reads;
    MarkChanged();
}

std::vector<std::optional<std::uint8_t>> ModuleModel::Answers(PinLevels pins, std::uint32_t count) const {
    // Every byte is nullopt unless a selected controller drives the bus, which needs RW and E
    // high.
    std::vector<std::optional<std::uint8_t>> bytes(count);
    if (!pins.High(PinLevels::RW) || !pins.High(PinLevels::E)) {
        return bytes;
    }
    const bool selected[2] = {pins.High(PinLevels::CS1), pins.High(PinLevels::CS2)};
    const bool data = pins.High(PinLevels::DI);
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < 2; ++i) {
        if (!selected[i]) {
            continue;
        }
        const ControllerState& controller = controllers_[i];
        for (std::uint32_t read = 0; read < count; ++read) {
            std::uint8_t byte = 0;
            if (!data) {
                // The busy bit is set while the last step's time is before this half's busy
                // deadline; the off bit is set while its display is off.
                byte = static_cast<std::uint8_t>((lastStepNs_ < busyUntilNs_[i] ? StatusBusy : 0) |
                                                 (controller.displayOn ? 0 : StatusOff));
            } else if (read == 0) {
                // The first byte is the output latch. Later ones come from RAM at Y + read - 1, as
                // if the earlier reads had advanced Y: with Y = 10 and count = 3, the result is
                // the latch, then ram at 10, then ram at 11.
                byte = output_[i];
            } else {
                byte = controller.ram[(controller.page & 0x07u) * 64u + ((controller.y + read - 1) & 0x3Fu)];
            }
            // When both halves are selected, their bytes are ANDed, so a bit reads high only if
            // both drive it high.
            bytes[read] = bytes[read] ? static_cast<std::uint8_t>(*bytes[read] & byte) : byte;
        }
    }
    return bytes;
}

void ModuleModel::PowerUpAs(std::uint8_t fill, bool displayOn) {
    std::lock_guard lock(mutex_);
    for (ControllerState& controller : controllers_) {
        // Addresses are 0 and RAM holds `fill`, instead of the seeded pattern that PowerCycle
        // gives.
        controller = ControllerState{displayOn, 0, 0, 0, {}};
        controller.ram.fill(fill);
    }
    output_.fill(fill);
    displayOnAssumed_ = {false, false};
    MarkChanged();
}

void ModuleModel::RecordViolations(TimingChecker::Findings found, std::int64_t timestampNs) {
    if (found) {
        checker_.ReportTo(timing_, found, timestampNs);
        MarkChanged();
    }
}

void ModuleModel::TakeLevels(PinLevels levels) {
    pins_ = levels;
    // Forgetting the edges means the next step's timing is not measured against edges from before
    // these levels.
    checker_.ForgetEdges();
}

void ModuleModel::PowerCycle() {
    std::lock_guard lock(mutex_);
    PowerUp(controllers_[0], LeftSeed);
    PowerUp(controllers_[1], RightSeed);
    displayOnAssumed_ = {false, false};
    // The output latches and busy deadlines are cleared; the timing report and the counts are
    // kept.
    output_ = {};
    busyUntilNs_ = {};
    MarkChanged();
}

void ModuleModel::AssumeRunning(StepTimes times) {
    // timed_ and the checker are set before the lock is taken, outside mutex_.
    timed_.store(times.timed, std::memory_order_relaxed);
    checker_.SetStepTimes(times);
    std::lock_guard lock(mutex_);
    for (ControllerState& controller : controllers_) {
        // Both halves are on, every address is 0 and RAM is zero, and each half is assumed to have
        // been on already.
        controller = ControllerState{true, 0, 0, 0, {}};
    }
    displayOnAssumed_ = {true, true};
    timing_ = TimingReport{};
    // An untimed run leaves the report marked as unchecked.
    timing_.checked = times.timed;
    MarkChanged();
}

void ModuleModel::ResetTimingChecks() {
    timed_.store(true, std::memory_order_relaxed);
    checker_.SetStepTimes(StepTimes::Exact());
    std::lock_guard lock(mutex_);
    timing_ = TimingReport{};
    MarkChanged();
}

ModuleSnapshot ModuleModel::Snapshot() const {
    ModuleSnapshot snapshot;
    {
        std::lock_guard lock(mutex_);
        // Everything is copied under one lock so the parts agree. stepCount is atomic and read
        // after the lock, so it may be ahead of the rest.
        snapshot.controllers = controllers_;
        snapshot.displayOnAssumed = displayOnAssumed_;
        snapshot.latched = latched_;
        snapshot.timing = timing_;
        snapshot.changeCount = changeCount_.load(std::memory_order_relaxed);
    }
    snapshot.stepCount = stepCount_.load(std::memory_order_relaxed);
    return snapshot;
}

}  // namespace lcd
