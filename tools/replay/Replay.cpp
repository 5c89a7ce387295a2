// SPDX-License-Identifier: GPL-3.0-or-later
#include "Replay.h"

#include "module/ModuleModel.h"

namespace lcd {
namespace {

constexpr std::uint8_t EnableLowBit = 0x01;  // control bit 0 set: E low
// Where a fresh model's pins stand: E low, an instruction to the left controller, the data lines low.
constexpr std::uint8_t IdleControl = 0x09;
constexpr std::uint8_t IdleData = 0x00;

// What the module's pins carry while the registers hold these values.
PinLevels Levels(std::uint8_t control, std::uint8_t data) {
    const ControlPins pins = ControlPins::FromControl(control);
    return PinLevels{
        data, static_cast<std::uint8_t>((pins.e ? PinLevels::E : 0) | (pins.di ? PinLevels::DI : 0) |
                                        (pins.cs1 ? PinLevels::CS1 : 0) | (pins.cs2 ? PinLevels::CS2 : 0))};
}

}  // namespace

RunReplay ReplayRun(const TraceRun& run) {
    ModuleModel model;
    std::int64_t now = 0;
    std::uint8_t data = IdleData;
    std::uint8_t control = IdleControl;
    auto write = [&](std::uint8_t offset, std::uint8_t value) {
        now += ReplayWriteSpacingNs;
        (offset == DataOffset ? data : control) = value;
        model.PinsSet(Levels(control, data), offset == DataOffset ? LineGroup::Data : LineGroup::Control,
                      now);
    };
    write(DataOffset, run.dataAtStart);
    // D/I and the selects first with E still low, then E: a rise right at an address change would break
    // the address setup time, which the real port did not.
    write(ControlOffset, run.controlAtStart | EnableLowBit);
    write(ControlOffset, run.controlAtStart);

    TransactionDecoder decoder(ControlPins::FromControl(run.controlAtStart), run.dataAtStart);
    for (const PortRegisterWrite& registerWrite : run.writes) {
        write(registerWrite.offset, registerWrite.value);
        decoder.Apply(ControlPins::FromControl(control), data);
    }

    RunReplay replay;
    replay.portWrites = run.writes.size();
    replay.wordHighByteWrites = run.wordHighByteWrites;
    replay.transactions = decoder.Transactions();
    replay.module = model.Snapshot();
    replay.unknownInstructions = replay.module.latched.unknownInstructions;
    replay.enableHighAtEnd = decoder.Pins().e;
    return replay;
}

}  // namespace lcd
