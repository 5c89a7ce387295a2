// SPDX-License-Identifier: GPL-3.0-or-later
#include "FontHeader.h"

#include <algorithm>
#include <filesystem>

#include "picture/HexBytes.h"

namespace lcd::cli {
namespace {

// Opens a C array definition, with PROGMEM after the declarator when asked.
std::string Table(const std::string& type, const std::string& declarator, bool progmem) {
    return "static const " + type + " " + declarator + (progmem ? " PROGMEM" : "") + " = {\n";
}

// Numbers as C initialisers, `perLine` a line.
template <typename Number>
void AppendNumbers(std::string& out, const std::vector<Number>& numbers, std::size_t perLine) {
    // Each line starts with four spaces, and a newline follows each perLine-th number and the last
    // one. For example, 20 widths at 16 a line give lines of 16 and 4. An empty vector writes
    // nothing.
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        out += (i % perLine == 0 ? "    " : " ") + std::to_string(numbers[i]) + ",";
        out += i % perLine == perLine - 1 || i + 1 == numbers.size() ? "\n" : "";
    }
}

std::string Define(const std::string& name, unsigned value, const std::string& comment) {
    return "#define " + name + " " + std::to_string(value) + "  /* " + comment + " */\n";
}

// Text from the font file as a C comment can hold it: a "*/" in it would end the comment early, and a "/*"
// open another, which compilers warn of.
std::string InComment(const std::string& text) {
    std::string safe;
    for (const char c : text) {
        if (!safe.empty() && ((safe.back() == '*' && c == '/') || (safe.back() == '/' && c == '*'))) {
            safe += ' ';
        }
        safe += c;
    }
    return safe;
}

// A glyph's name in a comment: its code, and the character itself when it is printable ASCII.
std::string GlyphComment(char32_t code) {
    std::string comment = "    /* " + CodeName(code);
    // Only codes from '!' to '~' are shown as themselves: the space and DEL are left out.
    if (code > U' ' && code < 0x7F) {
        comment += std::string(" '") + static_cast<char>(code) + "'";
    }
    return comment + " */\n";
}

}  // namespace

std::string FontHeaderText(const BitmapFont& font, const std::string& name, const std::string& source,
                           bool progmem) {
    // Each glyph's offset is the running byte total of the glyphs before it in the bitmaps array.
    // total ends as that array's length.
    std::vector<std::uint32_t> offsets;
    std::vector<unsigned> widths;
    std::uint32_t total = 0;
    for (const FontGlyph& glyph : font.glyphs) {
        offsets.push_back(total);
        widths.push_back(glyph.width);
        total += static_cast<std::uint32_t>(glyph.bytes.size());
    }
    // Runs of consecutive codes: first code, count, first glyph.
    std::vector<std::uint32_t> ranges;
    // ranges is flat, three numbers a run. A glyph whose code follows the previous glyph's code
    // raises the last run's count, which sits second from the end. Codes 32, 33, 34, 176 give
    // {32,3,0} and {176,1,3}.
    for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
        if (i > 0 && font.glyphs[i].code == font.glyphs[i - 1].code + 1) {
            ++ranges[ranges.size() - 2];
        } else {
            ranges.insert(ranges.end(), {static_cast<std::uint32_t>(font.glyphs[i].code), 1,
                                         static_cast<std::uint32_t>(i)});
        }
    }
    const std::size_t rangeCount = ranges.size() / 3;
    const std::string glyphCount = std::to_string(font.glyphs.size());
    std::string guard = name;
    // The guard is the upper-cased name plus _H; for example, name font8 gives FONT8_H.
    std::transform(guard.begin(), guard.end(), guard.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    guard += "_H";

    std::string out = "#ifndef " + guard + "\n#define " + guard + "\n\n#include <stdint.h>\n";
    // The pgmspace header is included only with --progmem, since only then does PROGMEM appear.
    out += progmem ? "#include <avr/pgmspace.h>\n" : "";
    // The font's own name passes through InComment because it comes from the font file.
    out += "\n/* " + InComment(font.name) + " at " + std::to_string(font.pixelSize) + " px, " + glyphCount +
           " characters, drawn from " + std::filesystem::path(source).filename().string() +
           " by lcdctl font;\n   the glyphs are the font's, under the font's own licence.\n"
           "   A glyph is " +
           name + "_widths[glyph] columns of " + name +
           "_pages bytes, page after page as on the display:\n   " + name + "_bitmaps[" + name +
           "_offsets[glyph] + page * width + column], bit 0 the page's top row, 1 lit.\n   " + name +
           "_ranges: the characters, each row a run of codes: its first code, how many, and\n   the glyph of "
           "the first. */\n";
    out += Define(name + "_height", font.height, "rows of every glyph");
    out += Define(name + "_baseline", font.baseline, "rows above the baseline");
    out += Define(name + "_pages", font.Pages(), "pages of 8 rows a glyph fills");
    out += Define(name + "_glyph_count", static_cast<unsigned>(font.glyphs.size()), "glyphs");
    out += Define(name + "_range_count", static_cast<unsigned>(rangeCount), "runs of codes");

    out += "\n" + Table("uint32_t", name + "_ranges[" + std::to_string(rangeCount) + "][3]", progmem);
    for (std::size_t i = 0; i < ranges.size(); i += 3) {
        out += "    {" + std::to_string(ranges[i]) + ", " + std::to_string(ranges[i + 1]) + ", " +
               std::to_string(ranges[i + 2]) + "},  /* " + CodeName(ranges[i]) + " */\n";
    }
    out += "};\n\n" + Table("uint8_t", name + "_widths[" + glyphCount + "]", progmem);
    AppendNumbers(out, widths, 16);
    // Offsets use uint16_t while the bitmaps fit in 65535 bytes, and uint32_t above that.
    const bool wide = total > 0xFFFF;
    out += "};\n\n" + Table(wide ? "uint32_t" : "uint16_t", name + "_offsets[" + glyphCount + "]", progmem);
    AppendNumbers(out, offsets, 12);
    // A font of glyphs without a column still needs an array C takes.
    out += "};\n\n" + Table("uint8_t",
                            name + "_bitmaps[" + std::to_string(std::max<std::uint32_t>(total, 1)) + "]",
                            progmem);
    // An empty font still gets a one-byte array, whose lone byte is this zero.
    out += total == 0 ? "    0x00,\n" : "";
    for (const FontGlyph& glyph : font.glyphs) {
        out += GlyphComment(glyph.code);
        // Each page is width bytes, written as one hex line. For example, width 5 with 10 bytes
        // writes pages 0 and 1.
        for (std::size_t page = 0; page * glyph.width < glyph.bytes.size(); ++page) {
            AppendHexBytes(out, glyph.bytes.data() + page * glyph.width, glyph.width);
        }
    }
    return out + "};\n\n#endif /* " + guard + " */\n";
}

}  // namespace lcd::cli
