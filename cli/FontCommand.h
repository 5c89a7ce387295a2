// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "session/Command.h"
#include "text/CharacterRanges.h"

namespace lcd::cli {

// font: a font file's characters drawn at a pixel size, written as a C header for firmware; no port is
// touched.
struct FontCommand {
    static constexpr CommandInfo Info{
        "Font",
        "font",
        "font FILE --size PX [--chars RANGES] [--name NAME] [--progmem] OUT.h",
        "a font file's characters (TrueType, OpenType, BDF, PCF ...) drawn without\n"
        "smoothing at PX pixels, written to OUT.h as column bytes in the display's\n"
        "layout with each glyph's width and a table from character code to glyph; no\n"
        "port is touched",
        true,
        2};
    static std::span<const OptionRow<FontCommand>> Options();

    std::string input;
    std::string output;
    unsigned size = 0;
    std::vector<CharacterRange> characters = PrintableAscii;
    std::string name;  // empty: OUT's base name made a C identifier
    bool progmem = false;

    std::string Parse(Arguments arguments);
    // Returns lcdctl's exit status, having said on `errors` why it failed, and warned there of the
    // characters asked for that the font lacks.
    int Run(std::ostream& errors) const;
    friend bool operator==(const FontCommand&, const FontCommand&) = default;
};

}  // namespace lcd::cli
