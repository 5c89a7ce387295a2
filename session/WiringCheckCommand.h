// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "session/Command.h"

namespace lcd {

// The wiring check: three pictures that tell wiring faults apart, each shown for a while or until the
// person asks for the next.
struct WiringCheckCommand {
    static constexpr CommandInfo Info{
        "Wiring check", "wiring-check", "wiring-check [--step-ms N]",
        "three pictures that tell wiring faults apart, each shown N ms (default 5000)\n"
        "with a line saying what a correctly wired module shows"};
    static std::span<const OptionRow<WiringCheckCommand>> Options();

    // How long each picture stays, unless untilNext: time to compare it with its label.
    std::chrono::milliseconds pause{5000};
    // Each picture stays until the person asks for the next (Session::AllowNextStep).
    bool untilNext = false;

    std::string Parse(Arguments arguments);
    std::uint64_t ExpectedPortWrites() const { return 0; }  // it goes at the person's pace
    void Run(CommandContext& context) const;
    friend bool operator==(const WiringCheckCommand&, const WiringCheckCommand&) = default;
};

}  // namespace lcd
