// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "session/Command.h"
#include "text/FontFile.h"

namespace lcd {

// Write Text: the lines for the eight pages (UTF-8), in the large 8 x 8 font or the small 5 x 7 one.
struct WriteTextCommand {
    static constexpr CommandInfo Info{
        "Write Text",
        "text",
        "text [--small | --font FILE --size PX] [LINE...]",
        "up to eight lines onto the eight pages, large 8 x 8 font (code page 437) or\n"
        "--small 5 x 7, or with any font file's font one under the other; with no LINE\n"
        "they are read from standard input (a line that is a lone + can only come that\n"
        "way); arguments are read as UTF-8 whatever the locale",
        false,
        0,
        true};
    static std::span<const OptionRow<WriteTextCommand>> Options();

    std::vector<std::string> lines{};
    bool smallFont = false;
    bool linesFromInput = false;  // lcdctl: no LINE given, the lines come from standard input
    // lcdctl --font FILE --size PX: a font file's font, drawn when the command is prepared.
    std::string fontPath{};
    unsigned fontSize = 0;
    std::shared_ptr<const BitmapFont> font{};

    std::string Parse(Arguments arguments);
    // Takes the lines from the input when none were given; keeps at most eight, each at most the
    // characters a line can hold, warning of the rest. With a font file, draws its font (printable ASCII
    // and every character of the lines, so the lines' height does not hang on what they say) and keeps
    // the lines that fit, warning of the rest and of characters the font lacks.
    void Prepare(Preparation& preparation);
    std::uint64_t ExpectedPortWrites() const { return 0; }
    void Run(CommandContext& context) const;
    friend bool operator==(const WriteTextCommand&, const WriteTextCommand&) = default;
};

}  // namespace lcd
