// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "session/Command.h"

namespace lcd {

// The module check: each controller's status, then every byte of its RAM written and read back
// (commands/ModuleCheck.h), judged against what a virtual module gives through each wiring
// (session/ModuleVerdict.h). Reading needs a transport that reads (the Arduino bridge), or the virtual
// module alone.
struct VerifyCommand {
    static constexpr CommandInfo Info{
        "Check the module", "verify", "verify",
        "reads the module back (the Arduino bridge, or --port none): each controller's status, then every\n"
        "byte of its RAM written and read back; says what is wrong (exit status 5), and leaves it cleared"};
    static std::span<const OptionRow<VerifyCommand>> Options() { return {}; }
    std::string Parse(Arguments arguments);
    std::uint64_t ExpectedPortWrites() const { return 0; }  // as many as the reads allow
    void Run(CommandContext& context) const;
    friend bool operator==(const VerifyCommand&, const VerifyCommand&) = default;
};

}  // namespace lcd
