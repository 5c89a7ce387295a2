// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleModel.h"

#include "display/PortRegisters.h"

namespace lcd {
namespace {

// Distinct seeds so that the two halves do not show the same garbage.
constexpr std::uint32_t LeftSeed = 0x1234'5678;
constexpr std::uint32_t RightSeed = 0x9E37'79B9;

}  // namespace

ModuleModel::ModuleModel() {
    PowerUp(controllers_[0], LeftSeed);
    PowerUp(controllers_[1], RightSeed);
}

void ModuleModel::PortWritten(std::uint16_t address, std::uint16_t value, std::int64_t timestampNs) {
    writeCount_.store(writeCount_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    // A word write: the low byte lands in the register, the high byte goes to the next address, which
    // drives none of the module's pins.
    const auto byte = static_cast<std::uint8_t>(value & 0xFF);
    if (address == DataRegister) {
        if (!dataKnown_) {
            data_ = byte;
            dataKnown_ = true;
        } else if (byte != data_) {
            data_ = byte;
            checker_.DataChanged(timestampNs);
        }
    } else if (address == ControlRegister) {
        if (!controlKnown_) {
            pins_ = PinLevels::FromControl(byte);
            controlKnown_ = true;
        } else {
            ControlWritten(byte, timestampNs);
        }
    }
}

void ModuleModel::ControlWritten(std::uint8_t control, std::int64_t timestampNs) {
    const PinLevels pins = PinLevels::FromControl(control);
    if (pins.di != pins_.di || pins.cs1 != pins_.cs1 || pins.cs2 != pins_.cs2) {
        checker_.AddressChanged(timestampNs);
    }
    const bool rising = pins.e && !pins_.e;
    const bool falling = !pins.e && pins_.e;
    pins_ = pins;
    if (rising) {
        const TimingChecker::RuleMask broken = checker_.Rise(timestampNs);
        if (broken && timed_.load(std::memory_order_relaxed)) {
            std::lock_guard lock(mutex_);
            RecordViolations(broken, timestampNs);
        }
    } else if (falling) {
        FallingEdge(timestampNs);
    }
}

void ModuleModel::FallingEdge(std::int64_t timestampNs) {
    TimingChecker::RuleMask broken = checker_.Fall(timestampNs);
    if (!timed_.load(std::memory_order_relaxed)) {
        broken = 0;
    }
    const bool selected[2] = {pins_.cs1, pins_.cs2};
    if (!selected[0] && !selected[1] && !broken) {
        return;
    }
    std::lock_guard lock(mutex_);
    RecordViolations(broken, timestampNs);
    if (!selected[0] && !selected[1]) {
        return;
    }
    for (std::size_t i = 0; i < 2; ++i) {
        if (!selected[i]) {
            continue;
        }
        if (pins_.di) {
            WriteDisplayData(controllers_[i], data_);
        } else if (ExecuteInstruction(controllers_[i], data_) == InstructionKind::DisplayOnOff) {
            displayOnAssumed_[i] = false;
        }
    }
    // One bus transaction, however many controllers took it.
    if (pins_.di) {
        ++latched_.dataBytes;
    } else {
        ++latched_.Instructions(KindOfInstruction(data_));
    }
    MarkChanged();
}

void ModuleModel::RecordViolations(TimingChecker::RuleMask broken, std::int64_t timestampNs) {
    if (broken) {
        checker_.ReportTo(timing_, broken, timestampNs);
        MarkChanged();
    }
}

void ModuleModel::PowerCycle() {
    std::lock_guard lock(mutex_);
    PowerUp(controllers_[0], LeftSeed);
    PowerUp(controllers_[1], RightSeed);
    displayOnAssumed_ = {false, false};
    MarkChanged();
}

void ModuleModel::PowerUpAsCaptureStarts(bool writesAreTimed) {
    TakeNextWritesAsLevels();
    timed_.store(writesAreTimed, std::memory_order_relaxed);
    std::lock_guard lock(mutex_);
    for (ControllerState& controller : controllers_) {
        controller = ControllerState{true, 0, 0, 0, {}};
    }
    displayOnAssumed_ = {true, true};
    timing_ = TimingReport{};
    timing_.checked = writesAreTimed;
    MarkChanged();
}

void ModuleModel::TakeNextWritesAsLevels() {
    controlKnown_ = false;
    dataKnown_ = false;
    checker_ = TimingChecker{};
}

void ModuleModel::ResetTimingChecks() {
    timed_.store(true, std::memory_order_relaxed);
    std::lock_guard lock(mutex_);
    timing_ = TimingReport{};
    MarkChanged();
}

ModuleSnapshot ModuleModel::Snapshot() const {
    ModuleSnapshot snapshot;
    {
        std::lock_guard lock(mutex_);
        snapshot.controllers = controllers_;
        snapshot.displayOnAssumed = displayOnAssumed_;
        snapshot.latched = latched_;
        snapshot.timing = timing_;
        snapshot.changeCount = changeCount_.load(std::memory_order_relaxed);
    }
    snapshot.writeCount = writeCount_.load(std::memory_order_relaxed);
    return snapshot;
}

}  // namespace lcd
