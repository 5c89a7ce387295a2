// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <iosfwd>
#include <span>
#include <string>

#include "session/Command.h"

namespace lcd::cli {

// faults: the wiring fault names, each with what it says to check; nothing is written.
struct FaultsCommand {
    static constexpr CommandInfo Info{
        "Faults", "faults", "faults",
        "the wiring fault names with what each says to check; nothing is written", true};
    static std::span<const OptionRow<FaultsCommand>> Options() { return {}; }

    std::string Parse(Arguments arguments);
    // Each fault's name and the wire it says to check, one a line.
    void Run(std::ostream& out) const;
    friend bool operator==(const FaultsCommand&, const FaultsCommand&) = default;
};

}  // namespace lcd::cli
