// SPDX-License-Identifier: GPL-3.0-or-later
#include "Replay.h"

#include "display/PortRegisters.h"
#include "module/ModuleModel.h"

namespace lcd {
namespace {

constexpr std::uint8_t EnableLowBit = 0x01;  // control bit 0 set: E low

}  // namespace

RunReplay ReplayRun(const TraceRun& run) {
    ModuleModel model;
    std::int64_t now = 0;
    auto write = [&](std::uint8_t offset, std::uint8_t value) {
        now += ReplayWriteSpacingNs;
        model.PortWritten(offset == DataOffset ? DataRegister : ControlRegister, value, now);
    };
    write(DataOffset, run.dataAtStart);
    // D/I and the selects first with E still low, then E: a rise right at an address change would break
    // the address setup time, which the real port did not.
    write(ControlOffset, run.controlAtStart | EnableLowBit);
    write(ControlOffset, run.controlAtStart);

    TransactionDecoder decoder(PinLevels::FromControl(run.controlAtStart), run.dataAtStart);
    std::uint8_t data = run.dataAtStart;
    std::uint8_t control = run.controlAtStart;
    for (const PortRegisterWrite& registerWrite : run.writes) {
        write(registerWrite.offset, registerWrite.value);
        (registerWrite.offset == DataOffset ? data : control) = registerWrite.value;
        decoder.Apply(PinLevels::FromControl(control), data);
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
