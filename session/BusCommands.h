// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The commands with no arguments that run a body of the display bus: Initialize LCD, Clear Display and
// Draw Picture.

#include <cstdint>
#include <span>
#include <string>

#include "session/Command.h"

namespace lcd {

struct InitializeLCDCommand {
    static constexpr CommandInfo Info{"Initialize LCD", "init", "init", "display on, clear, and the banner"};
    static std::span<const OptionRow<InitializeLCDCommand>> Options() { return {}; }
    std::string Parse(Arguments arguments);
    std::uint64_t ExpectedPortWrites() const;
    void Run(CommandContext& context) const;
    friend bool operator==(const InitializeLCDCommand&, const InitializeLCDCommand&) = default;
};

struct ClearDisplayCommand {
    static constexpr CommandInfo Info{"Clear Display", "clear", "clear", "clear both halves"};
    static std::span<const OptionRow<ClearDisplayCommand>> Options() { return {}; }
    std::string Parse(Arguments arguments);
    std::uint64_t ExpectedPortWrites() const;
    void Run(CommandContext& context) const;
    friend bool operator==(const ClearDisplayCommand&, const ClearDisplayCommand&) = default;
};

struct DrawPictureCommand {
    static constexpr CommandInfo Info{"Draw Picture", "picture", "picture", "the built-in picture"};
    static std::span<const OptionRow<DrawPictureCommand>> Options() { return {}; }
    std::string Parse(Arguments arguments);
    std::uint64_t ExpectedPortWrites() const;
    void Run(CommandContext& context) const;
    friend bool operator==(const DrawPictureCommand&, const DrawPictureCommand&) = default;
};

// The error for arguments given to a command that takes none; empty when there are none.
std::string NoArguments(std::string_view command, Arguments arguments);

}  // namespace lcd
