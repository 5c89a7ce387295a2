// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestCommand.h"

#include <array>

#include "session/CommandState.h"

namespace lcd {
namespace {

const std::array<OptionRow<TestCommand>, 1> TestOptions{{
    {"--pause-ms", "N", "the pause after each step, in milliseconds (default 100)",
     [](TestCommand& command, std::string_view value) {
         // The parsed value goes into command.pause, and any error comes back under the test
         // command's word.
         return ParseMilliseconds(TestCommand::Info.word, "--pause-ms", value, command.pause);
     }},
}};

}  // namespace

std::span<const OptionRow<TestCommand>> TestCommand::Options() {
    return TestOptions;
}

std::string TestCommand::Parse(Arguments arguments) {
    std::vector<std::string> rest;
    std::string error = ParseOptions(Info.word, arguments, Options(), OptionOrder::Anywhere, *this, rest);
    // Any word left over is refused, and only the first one is named.
    if (error.empty() && !rest.empty()) {
        error = "test takes only --pause-ms N, not '" + rest.front() + "'";
    }
    return error;
}

void TestCommand::Run(CommandContext& context) const {
    // Between runs no Test is anywhere, so a face never shows where the last one ended.
    struct ProgressReset {
        TestProgress& progress;
        ~ProgressReset() {
            progress.page = -1;
            progress.step = -1;
        }
    } const reset{context.state.testProgress};
    RunTest(context.bus, context.stop, context.state.testProgress, pause);
}

std::string TestCommand::Progress(const CommandState& state) {
    const int page = state.testProgress.page;
    // A negative page means no Test is running, and no progress line is given.
    if (page < 0) {
        return {};
    }
    // Progress is kept from zero and shown from one: page 0, step 5 reads "page 1 of 8, step 6 of
    // 128".
    return "Test: page " + std::to_string(page + 1) + " of 8, step " +
           std::to_string(state.testProgress.step + 1) + " of 128";
}

}  // namespace lcd
