// SPDX-License-Identifier: GPL-3.0-or-later
#include "VerifyCommand.h"

#include <stdexcept>

#include "bus/DisplayBus.h"
#include "port/Transport.h"
#include "session/BusCommands.h"
#include "session/ModuleVerdict.h"
#include "session/RunReport.h"

namespace lcd {

std::string VerifyCommand::Parse(Arguments arguments) {
    return NoArguments(Info.word, arguments);
}

void VerifyCommand::Run(CommandContext& context) const {
    // Said before anything is written: a port that cannot read would only leave the module changed.
    if (const std::string why = context.bus.CannotRead(); !why.empty()) {
        throw std::runtime_error(why);
    }
    const std::vector<CheckRead> reads = RunModuleCheck(context.bus);
    context.bus.Finish();
    PinWiredTo wiredTo;
    if (context.transport != nullptr) {
        wiredTo = [transport = context.transport](std::string_view pin) { return transport->WiredTo(pin); };
    }
    context.report.verdict = JudgeModuleCheck(reads, wiredTo);
}

}  // namespace lcd
