// SPDX-License-Identifier: GPL-3.0-or-later
#include "FontCommand.h"

#include <array>
#include <ostream>

#include "FontHeader.h"
#include "Run.h"
#include "files/SaveFile.h"
#include "files/VisibleText.h"
#include "picture/PictureFiles.h"
#include "text/FontFile.h"

namespace lcd::cli {
namespace {

// Four rows in a fixed array. Options returns a span over it, valid for the program's lifetime.
const std::array<OptionRow<FontCommand>, 4> FontOptions{{
    {"--size", "PX", "the size to draw at, in pixels (1-255; a bitmap font's own size)",
     [](FontCommand& command, std::string_view value) {
         const std::optional<unsigned> size = WholeNumber(value);
         // Refuses text that isn't a number and any size outside MinFontPixels to MaxFontPixels.
         // The message gives those bounds as 1 to 255.
         if (!size || *size < MinFontPixels || *size > MaxFontPixels) {
             return "font --size needs a whole number of pixels from 1 to 255, not '" + VisibleText(value) +
                    "'";
         }
         command.size = *size;
         return std::string();
     }},
    {"--chars", "RANGES",
     "the characters, as codes and ranges of codes such as\n"
     "32-126,176,0x2500-0x257F (default 32-126)",
     [](FontCommand& command, std::string_view value) {
         std::string error;
         // On failure ParseCharacterRanges fills error, which is appended after the quoted text.
         const std::optional<std::vector<CharacterRange>> ranges = ParseCharacterRanges(value, error);
         if (!ranges) {
             return "font --chars takes codes and ranges such as 32-126,176,0x2500-0x257F, but in '" +
                    VisibleText(value) + "' " + error;
         }
         // The ranges replace the PrintableAscii default entirely; they are not added to it.
         command.characters = *ranges;
         return std::string();
     }},
    {"--name", "NAME", "the start of every name in the header (default: OUT's base name)",
     [](FontCommand& command, std::string_view value) {
         if (!IsCIdentifier(value)) {
             return "font --name needs a C identifier (letters, digits and _, not starting with a digit or "
                    "_, no keyword), not '" +
                    VisibleText(value) + "'";
         }
         command.name = std::string(value);
         return std::string();
     }},
    {"--progmem", "", "the tables in an AVR's program memory (PROGMEM)",
     [](FontCommand& command, std::string_view) {
         command.progmem = true;
         return std::string();
     }},
}};

// "U+0080, U+0081 and 30 more"
std::string Listed(const std::vector<char32_t>& codes) {
    // At most eight codes are named. For example, 30 missing codes list the first 8, then "and 22
    // more".
    constexpr std::size_t Named = 8;
    std::string text;
    for (std::size_t i = 0; i < codes.size() && i < Named; ++i) {
        text += (i == 0 ? "" : ", ") + CodeName(codes[i]);
    }
    return codes.size() > Named ? text + " and " + std::to_string(codes.size() - Named) + " more" : text;
}

}  // namespace

std::span<const OptionRow<FontCommand>> FontCommand::Options() {
    return FontOptions;
}

std::string FontCommand::Parse(Arguments arguments) {
    std::vector<std::string> files;
    // Exactly two file words are taken: the font first, then OUT.
    if (std::string error = ParseOptionsAndFiles(Info.word, arguments, Options(), *this, 2,
                                                 "a font FILE and an OUT.h", files);
        !error.empty()) {
        return error;
    }
    input = files[0];
    output = files[1];
    // size stays 0 only when --size is absent, since the option refuses 0.
    if (size == 0) {
        return "font needs --size PX, the size to draw the font at";
    }
    // Only .h or .H is accepted, so OUT.hpp is refused.
    if (!output.ends_with(".h") && !output.ends_with(".H")) {
        return "font OUT must end in .h, a C header, not '" + VisibleText(output) + "'";
    }
    return {};
}

int FontCommand::Run(std::ostream& errors) const {
    try {
        // Any std::exception from loading or saving becomes one error line and ExitFailed.
        const BitmapFont font = LoadFontFile(input, size, characters);
        // The missing characters only cause a warning: the header is still written without them.
        if (!font.missing.empty()) {
            errors << "lcdctl: warning: '" << VisibleText(input) << "' lacks "
                   << (font.missing.size() == 1 ? "one" : std::to_string(font.missing.size()))
                   << " of the characters asked for (" << Listed(font.missing)
                   << "), which the table leaves out\n";
        }
        // With no --name, the names start with a C identifier made from OUT.
        SaveFileAtomically(
            output, FontHeaderText(font, name.empty() ? CIdentifierFor(output) : name, input, progmem));
    } catch (const std::exception& error) {
        errors << "lcdctl: " << error.what() << "\n";
        return ExitFailed;
    }
    return ExitDone;
}

}  // namespace lcd::cli
