// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "commands/Commands.h"
#include "session/Command.h"

namespace lcd {

// Test: a # walking along every page, with a pause after each step.
struct TestCommand {
    static constexpr CommandInfo Info{
        "Test", "test", "test [--pause-ms N]",
        "a # walking along every page, N ms a step (default 100); Ctrl-C stops it"};
    static std::span<const OptionRow<TestCommand>> Options();

    std::chrono::milliseconds pause = TestStepPause;

    std::string Parse(Arguments arguments);
    std::uint64_t ExpectedPortWrites() const { return TestSteps(); }
    void Run(CommandContext& context) const;
    // "Test: page 3 of 8, step 17 of 128", or empty before the first step.
    static std::string Progress(const CommandState& state);
    friend bool operator==(const TestCommand&, const TestCommand&) = default;
};

}  // namespace lcd
