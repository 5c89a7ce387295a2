// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "capture/CaptureReplay.h"
#include "session/Command.h"

namespace lcd {

// A logic analyser's capture of the module's pins replayed through the virtual module alone.
struct ReplayCommand {
    static constexpr CommandInfo Info{
        "Replay capture",
        "replay",
        "replay CAPTURE [--channels MAP] [--cs active-high|active-low] [--format FMT]",
        "a logic analyser's capture of the module's pins (a sigrok session, VCD, ...),\n"
        "on the virtual module alone (no port is touched): prints what was read, what\n"
        "the module latched and the timing verdict",
        true,
        1};
    static std::span<const OptionRow<ReplayCommand>> Options();

    std::string file{};
    ReplayOptions replay{};

    std::string Parse(Arguments arguments);
    std::uint64_t ExpectedPortWrites() const { return 0; }  // it writes to no port
    void Run(CommandContext& context) const;
    // A capture's timing is its firmware's, which no Delay of ours changes: its summary tells it.
    void Summarize(RunReport& report, const CommandState& state) const;
    friend bool operator==(const ReplayCommand&, const ReplayCommand&) = default;
};

}  // namespace lcd
