// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayBus.h"

#include <stdexcept>
#include <vector>

#include "bus/DelayMicroseconds.h"
#include "bus/DelaySource.h"
#include "bus/PinListener.h"
#include "bus/PinReader.h"
#include "bus/StopSignal.h"
#include "bus/StrToInt.h"

namespace lcd {
namespace {

// The pace used once a stop is asked for, so the steps already begun still get a settled, short
// gap.
constexpr int SettledMicroseconds = 1;

}  // namespace

std::int64_t DisplayBus::LCDDelay() {
    return DelayMicroseconds(StrToInt(delay_.DelayText()), &stop_, counter_);
}

// Two modes. A transport that paces steps adds each step's offset from StepAfterNs to lastNs_
// without waiting. Otherwise this busy-waits the Delay and lastNs_ becomes the counter value read
// at its end, or 0 when the counter fails.
std::int64_t DisplayBus::NextStepTime(StepRole role) {
    // Once a stop is asked for, the transaction under way is finished at a safe pace instead of the
    // Delay, so that a huge Delay cannot hold the stop up.
    if (pacer_ != nullptr && pacer_->PacesSteps()) {
        const std::int32_t delay = stop_.IsRequested() ? SettledMicroseconds : StrToInt(delay_.DelayText());
        lastNs_ += pacer_->StepAfterNs(delay, role);
    } else {
        lastNs_ =
            stop_.IsRequested() ? DelayMicroseconds(SettledMicroseconds, nullptr, counter_) : LCDDelay();
    }
    return lastNs_;
}

void DisplayBus::Step(PinLevels next, LineGroup set, StepRole role) {
    const std::int64_t now = NextStepTime(role);
    levels_ = next;
    // ownData_ follows only the steps the bus drives itself, so levels the module drove during a
    // read never become the next write's data.
    if (!next.High(PinLevels::RW)) {
        ownData_ = next.data;
    }
    pins_.PinsSet(next, set, now);
}

PinLevels DisplayBus::WriteLines(DisplayHalf half, bool data) const {
    // The half's enum value serves directly as the select bits. Starting from ownData_ keeps the
    // opening step from moving D0-D7.
    return {ownData_,
            static_cast<std::uint8_t>(static_cast<std::uint8_t>(half) | (data ? PinLevels::DI : 0))};
}

// Five steps, as in the protocol's instruction: select, data, E high, E low, then D0-D7 cleared to
// 0x00.
void DisplayBus::WriteLCDCommand(std::uint8_t value, DisplayHalf half) {
    stop_.ThrowIfRequested();
    const PinLevels selected = WriteLines(half, false);
    // After a read, levels_.data holds the module's byte, so the opening step also drives D0-D7
    // back to ownData_.
    Step(selected, selected.data == levels_.data ? LineGroup::Control : LineGroup::Both, StepRole::Opens);
    const PinLevels byte = selected.WithData(value);
    Step(byte, LineGroup::Data, StepRole::Continues);
    Step(byte.With(PinLevels::E, true), LineGroup::Control, StepRole::Continues);
    Step(byte, LineGroup::Control, StepRole::Continues);  // falling edge: the controller takes it
    Step(byte.WithData(0x00), LineGroup::Data, StepRole::Continues);
    stop_.ThrowIfRequested();
}

// Four steps a byte, with no clearing step. Past column 127 it returns at once, without the final
// stop check. Example: at column 126 with 4 bytes, two are written.
void DisplayBus::WriteLCDData(const std::uint8_t* bytes, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if (CurrentColumn > 127) {
            return;
        }
        stop_.ThrowIfRequested();
        // Columns 0-63 go to the left controller and 64-127 to the right.
        const PinLevels selected =
            WriteLines(CurrentColumn <= 63 ? DisplayHalf::Left : DisplayHalf::Right, true);
        Step(selected, selected.data == levels_.data ? LineGroup::Control : LineGroup::Both, StepRole::Opens);
        const PinLevels byte = selected.WithData(bytes[i]);
        Step(byte, LineGroup::Data, StepRole::Continues);
        Step(byte.With(PinLevels::E, true), LineGroup::Control, StepRole::Continues);
        Step(byte, LineGroup::Control, StepRole::Continues);  // falling edge: the controller takes the byte
        ++CurrentColumn;
    }
    stop_.ThrowIfRequested();
}

std::string DisplayBus::CannotRead() const {
    return reader_ == nullptr ? "nothing here can read the module's pins" : reader_->CannotRead();
}

std::uint8_t DisplayBus::ReadLCDStatus(DisplayHalf half) {
    std::uint8_t status = 0;
    // R/W high and D/I low select the status read.
    Read({ownData_, static_cast<std::uint8_t>(static_cast<std::uint8_t>(half) | PinLevels::RW)}, &status, 1);
    return status;
}

void DisplayBus::ReadLCDData(DisplayHalf half, std::uint8_t* into, std::uint32_t count) {
    Read({ownData_,
          static_cast<std::uint8_t>(static_cast<std::uint8_t>(half) | PinLevels::DI | PinLevels::RW)},
         into, count);
}

// All count bytes are fetched in one ReadPins call, after the first step's time is taken. Each
// byte is then replayed as three steps: release the data lines (control pins only, at the opening
// time), E high with the module's byte, then E low. A count mismatch throws before any step.
void DisplayBus::Read(PinLevels reading, std::uint8_t* into, std::uint32_t count) {
    if (const std::string why = CannotRead(); !why.empty()) {
        throw std::runtime_error(why);
    }
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < count; ++i) {
        stop_.ThrowIfRequested();
        // The first step's time comes first: a transport that paces itself sets its Delay before it reads.
        const std::int64_t opened = NextStepTime(StepRole::Opens);
        if (i == 0) {
            bytes = reader_->ReadPins(reading, count);
            if (bytes.size() != count) {
                throw std::runtime_error("the module's pins gave " + std::to_string(bytes.size()) +
                                         " bytes for " + std::to_string(count) + " reads");
            }
        }
        // The pins hold their levels once the bus lets go of D0-D7; the module drives them while E is high.
        const PinLevels released = reading.WithData(levels_.data);
        // Set directly, not through Step, so ownData_ and the step time already taken stay as they
        // are.
        levels_ = released;
        pins_.PinsSet(released, LineGroup::Control, opened);
        const PinLevels driven = reading.WithData(bytes[i]).With(PinLevels::E, true);
        Step(driven, LineGroup::Both, StepRole::Continues);
        Step(driven.With(PinLevels::E, false), LineGroup::Control, StepRole::EndsRead);
        // levels_ is left holding the module's last byte, which the next write's opening step uses
        // to decide whether to drive D0-D7.
        into[i] = bytes[i];
    }
    stop_.ThrowIfRequested();
}

void DisplayBus::Finish() {
    // Only a pacing transport has steps still queued, so only it has anything to drain.
    if (pacer_ != nullptr && pacer_->PacesSteps()) {
        pacer_->Drain();
    }
}

}  // namespace lcd
