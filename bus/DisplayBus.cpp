// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayBus.h"

#include "bus/DelayMicroseconds.h"
#include "bus/DelaySource.h"
#include "bus/PinListener.h"
#include "bus/StopSignal.h"
#include "bus/StrToInt.h"

namespace lcd {
namespace {

constexpr int SettledMicroseconds = 1;

PinLevels Select(PinLevels levels, DisplayHalf half, bool data) {
    return {levels.data,
            static_cast<std::uint8_t>(static_cast<std::uint8_t>(half) | (data ? PinLevels::DI : 0))};
}

}  // namespace

std::int64_t DisplayBus::LCDDelay() {
    return DelayMicroseconds(StrToInt(delay_.DelayText()), &stop_, counter_);
}

void DisplayBus::Step(PinLevels next, LineGroup set) {
    // Once a stop is asked for, the transaction under way is finished at a safe pace instead of the
    // Delay, so that a huge Delay cannot hold the stop up.
    const std::int64_t now =
        stop_.IsRequested() ? DelayMicroseconds(SettledMicroseconds, nullptr, counter_) : LCDDelay();
    levels_ = next;
    pins_.PinsSet(next, set, now);
}

void DisplayBus::WriteLCDCommand(std::uint8_t value, DisplayHalf half) {
    stop_.ThrowIfRequested();
    const PinLevels selected = Select(levels_, half, false);
    Step(selected, LineGroup::Control);
    const PinLevels byte = selected.WithData(value);
    Step(byte, LineGroup::Data);
    Step(byte.With(PinLevels::E, true), LineGroup::Control);
    Step(byte, LineGroup::Control);  // falling edge: the controller takes it
    Step(byte.WithData(0x00), LineGroup::Data);
    stop_.ThrowIfRequested();
}

void DisplayBus::WriteLCDData(const std::uint8_t* bytes, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if (CurrentColumn > 127) {
            return;
        }
        stop_.ThrowIfRequested();
        const PinLevels selected =
            Select(levels_, CurrentColumn <= 63 ? DisplayHalf::Left : DisplayHalf::Right, true);
        Step(selected, LineGroup::Control);
        const PinLevels byte = selected.WithData(bytes[i]);
        Step(byte, LineGroup::Data);
        Step(byte.With(PinLevels::E, true), LineGroup::Control);
        Step(byte, LineGroup::Control);  // falling edge: the controller takes the byte
        ++CurrentColumn;
    }
    stop_.ThrowIfRequested();
}

}  // namespace lcd
