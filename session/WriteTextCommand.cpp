// SPDX-License-Identifier: GPL-3.0-or-later
#include "WriteTextCommand.h"

#include <array>
#include <set>

#include "bus/PageBuffer.h"
#include "commands/Commands.h"
#include "files/VisibleText.h"
#include "text/TextEncoding.h"
#include "text/TextOutput.h"

namespace lcd {
namespace {

// Only --font and --size carry a value; --small just sets the flag, and whether the three fit
// together is checked afterwards in Parse, once all are read.
const std::array<OptionRow<WriteTextCommand>, 3> TextOptions{{
    {"--small", "", "the small 5 x 7 font",
     [](WriteTextCommand& command, std::string_view) {
         command.smallFont = true;
         return std::string();
     }},
    {"--font", "FILE", "a font file's font (TrueType, OpenType, BDF, PCF ...), drawn without smoothing",
     [](WriteTextCommand& command, std::string_view value) {
         if (value.empty()) {
             return std::string("text --font needs a FILE");
         }
         command.fontPath = std::string(value);
         return std::string();
     }},
    {"--size", "PX", "the font file's size in pixels (1-255; a bitmap font's own size)",
     [](WriteTextCommand& command, std::string_view value) {
         const std::optional<unsigned> size = WholeNumber(value);
         // WholeNumber gives nothing for a value that is not a whole number, so "--size 12px" and
         // "--size 0" are both refused here.
         if (!size || *size < MinFontPixels || *size > MaxFontPixels) {
             return "text --size needs a whole number of pixels from 1 to 255, not '" + VisibleText(value) +
                    "'";
         }
         command.fontSize = *size;
         return std::string();
     }},
}};

// Printable ASCII and every character of the lines.
std::vector<CharacterRange> CharactersToDraw(const std::vector<std::string>& lines) {
    // The ASCII ranges come first, then a one-character range for each code point of each line,
    // repeats included; a line "é" adds {U+00E9, U+00E9}.
    std::vector<CharacterRange> ranges(PrintableAscii.begin(), PrintableAscii.end());
    for (const std::string& line : lines) {
        for (const char32_t code : ToCodePoints(line)) {
            ranges.push_back({code, code});
        }
    }
    return ranges;
}

// "U+2603, U+1F600 and 3 more": the characters of the lines a font lacks.
std::string MissingCharacters(const std::vector<std::string>& lines, const BitmapFont& font) {
    // The set drops repeats and orders the code points, so the warning names them in ascending
    // order whatever order the lines hold them.
    std::set<char32_t> missing;
    for (const std::string& line : lines) {
        for (const char32_t code : ToCodePoints(line)) {
            if (font.Find(code) == nullptr) {
                missing.insert(code);
            }
        }
    }
    constexpr std::size_t Named = 8;
    std::string text;
    std::size_t i = 0;
    for (const char32_t code : missing) {
        // Only the first Named are listed; with 11 missing the text is eight names and " and 3
        // more", and with exactly 8 the loop ends without the suffix.
        if (i == Named) {
            return text + " and " + std::to_string(missing.size() - Named) + " more";
        }
        text += (i++ == 0 ? "" : ", ") + CodeName(code);
    }
    return text;
}

// Draws the command's font and keeps the lines that fit.
void PrepareFont(WriteTextCommand& command, Preparation& preparation) {
    command.font = std::make_shared<const BitmapFont>(
        LoadFontFile(command.fontPath, command.fontSize, CharactersToDraw(command.lines)));
    // Integer division rounds down; if DisplayPages is 8 and a line of this font takes 3 pages,
    // fit is 2 and any third line is dropped.
    const std::size_t fit = DisplayPages / command.font->Pages();
    if (command.lines.size() > fit) {
        preparation.Warn("at " + std::to_string(command.fontSize) + " px a line of '" +
                         VisibleText(command.fontPath) + "' takes " + std::to_string(command.font->Pages()) +
                         " pages, so the display has " + std::to_string(fit) +
                         " lines; the lines after line " + std::to_string(fit) + " are ignored");
        command.lines.resize(fit);
    }
    // Checked after the lines are cut to fit, so characters only in dropped lines go unreported.
    if (const std::string missing = MissingCharacters(command.lines, *command.font); !missing.empty()) {
        preparation.Warn("'" + VisibleText(command.fontPath) + "' has no glyph for " + missing + "; " +
                         (command.font->Find(U'?') != nullptr ? "each is drawn as ?" : "each is left out"));
    }
}

}  // namespace

std::span<const OptionRow<WriteTextCommand>> WriteTextCommand::Options() {
    return TextOptions;
}

std::string WriteTextCommand::Parse(Arguments arguments) {
    std::vector<std::string> rest;
    // OptionOrder::First makes every word after the options a line; lines and linesFromInput are
    // set even when the options failed, before the error returns.
    std::string error = ParseOptions(Info.word, arguments, Options(), OptionOrder::First, *this, rest);
    lines = std::move(rest);
    linesFromInput = lines.empty();
    if (!error.empty()) {
        return error;
    }
    if (smallFont && !fontPath.empty()) {
        return "text takes one font: --small or --font, not both";
    }
    // A --font needs a --size and the reverse; a fontSize of 0 is taken to mean no --size was
    // given.
    if (fontPath.empty() != (fontSize == 0)) {
        return fontPath.empty() ? "text --size is the size of a --font FILE, and none was given"
                                : "text --font needs --size PX, the size to draw it at";
    }
    return {};
}

void WriteTextCommand::Prepare(Preparation& preparation) {
    // Lines from the input replace whatever Parse left; only lines given as arguments are cut to
    // eight and to a line's length in the other branch.
    if (linesFromInput) {
        lines = preparation.InputLines();
    } else {
        if (lines.size() > DisplayTextLines) {
            preparation.Warn("the display has 8 text lines; the lines after the eighth are ignored");
            lines.resize(DisplayTextLines);
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // DrawnPart yields the part of the line that is drawn, and the line is cut to that
            // part's size when it is shorter than the whole.
            if (const std::size_t drawn = DrawnPart(lines[i]).size(); drawn < lines[i].size()) {
                preparation.Warn("line " + std::to_string(i + 1) + " is longer than the " +
                                 std::to_string(MaxTextLength) +
                                 " characters a line can hold; the rest of it is ignored");
                lines[i].resize(drawn);
            }
        }
    }
    // The font is drawn only after the lines are final, since CharactersToDraw and the fit check
    // both read them.
    if (!fontPath.empty()) {
        PrepareFont(*this, preparation);
    }
}

void WriteTextCommand::Run(CommandContext& context) const {
    // font is only set by Prepare, so a --font command must be prepared before Run, or it falls
    // back to the built-in fonts chosen by smallFont.
    if (font) {
        WriteFontText(context.bus, lines, *font);
    } else {
        WriteText(context.bus, lines, smallFont);
    }
}

}  // namespace lcd
