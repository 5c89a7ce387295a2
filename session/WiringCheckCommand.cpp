// SPDX-License-Identifier: GPL-3.0-or-later
#include "WiringCheckCommand.h"

#include <array>

#include "bus/DisplayBus.h"
#include "bus/StopSignal.h"
#include "commands/WiringCheck.h"
#include "session/CommandEvents.h"
#include "session/CommandState.h"

namespace lcd {
namespace {

// The option table has one row, --step-ms; ParseMilliseconds puts its value into pause and names
// the command by its word in any error.
const std::array<OptionRow<WiringCheckCommand>, 1> WiringCheckOptions{{
    {"--step-ms", "N", "how long each picture stays, in milliseconds (default 5000)",
     [](WiringCheckCommand& command, std::string_view value) {
         return ParseMilliseconds(WiringCheckCommand::Info.word, "--step-ms", value, command.pause);
     }},
}};

}  // namespace

std::span<const OptionRow<WiringCheckCommand>> WiringCheckCommand::Options() {
    return WiringCheckOptions;
}

std::string WiringCheckCommand::Parse(Arguments arguments) {
    std::vector<std::string> rest;
    // With OptionOrder::Anywhere, --step-ms may come before or after other words; every word left
    // over is refused, and the error names only the first.
    std::string error = ParseOptions(Info.word, arguments, Options(), OptionOrder::Anywhere, *this, rest);
    if (error.empty() && !rest.empty()) {
        error = "wiring-check takes only --step-ms N, not '" + rest.front() + "'";
    }
    return error;
}

void WiringCheckCommand::Run(CommandContext& context) const {
    RunWiringCheck(context.bus, [&](std::size_t step) {
        context.bus.Finish();  // the picture is on the module while it is described
        context.events.WiringCheckStepShown(step);
        // untilNext takes precedence over pause; a pause of zero skips waiting entirely, so the
        // three pictures follow one another at once.
        if (untilNext) {
            context.state.nextStep.Wait(context.stop);
        } else if (pause.count() > 0) {
            context.stop.Pause(pause);
        }
    });
}

}  // namespace lcd
