// SPDX-License-Identifier: GPL-3.0-or-later
// lcdctl's command line for fonts from font files: font, which stands alone, and text --font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CommandLine.h"

namespace lcd::testing {
namespace {

using cli::ParseCommandLine;
using Words = std::vector<std::string>;

// One row of the font table: the words given to ParseCommandLine and the FontCommand the parse
// must yield. The whole command is compared with ==, so every field counts, down to the order of
// the ranges and the progmem flag.
struct FontCase {
    const char* name;
    Words arguments;
    // As the rows' initializers show, in order: the font file, OUT, the size, the character
    // ranges, the name (empty without --name) and whether --progmem was given.
    cli::FontCommand font;
};

class FontLine : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontLine, IsTheWholePlan) {
    const auto result = ParseCommandLine(GetParam().arguments);
    ASSERT_EQ(result.error, "");
    ASSERT_TRUE(result.plan.own.has_value());
    const auto* font = std::get_if<cli::FontCommand>(&*result.plan.own);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(*font, GetParam().font);
    EXPECT_TRUE(result.plan.commands.empty());
}

// With no --chars the ranges are 32-126. In EveryOption, --chars lists 0x2500-0x257F,176,32-126
// and the expected ranges come back ascending, with 176 as the range {176,176}. Options may come
// before, between or after FILE and OUT, as --size=13 or --size 13. A.H shows the .h check ignores
// case, and 255 is taken as a size.
INSTANTIATE_TEST_SUITE_P(
    Fonts, FontLine,
    ::testing::Values(
        FontCase{"PrintableAsciiByDefault",
                 {"font", "DejaVuSans.ttf", "--size", "12", "sans.h"},
                 {"DejaVuSans.ttf", "sans.h", 12, {{32, 126}}, "", false}},
        FontCase{"EveryOption",
                 {"font", "--chars=0x2500-0x257F,176,32-126", "6x13.pcf.gz", "--size=13", "--progmem",
                  "out/f.h", "--name", "fixed"},
                 {"6x13.pcf.gz", "out/f.h", 13, {{32, 126}, {176, 176}, {0x2500, 0x257F}}, "fixed", true}},
        FontCase{"UpperCaseHeader",
                 {"font", "a.bdf", "A.H", "--size", "255"},
                 {"a.bdf", "A.H", 255, {{32, 126}}, "", false}}),
    [](const auto& row) { return std::string(row.param.name); });

// One row of the text table: the words, and what the single WriteTextCommand they parse to must
// hold.
struct TextCase {
    const char* name;
    Words arguments;
    std::string fontPath;
    unsigned fontSize;
    Words lines;
};

class TextFontLine : public ::testing::TestWithParam<TextCase> {};

// text --font must give exactly one command, and it must be a WriteTextCommand. smallFont must
// stay off, and font must stay null, since the parse only records the path and size.
TEST_P(TextFontLine, NamesTheFontAndKeepsTheLines) {
    const auto result = ParseCommandLine(GetParam().arguments);
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.plan.commands.size(), 1u);
    const auto* text = std::get_if<WriteTextCommand>(&result.plan.commands[0]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->fontPath, GetParam().fontPath);
    EXPECT_EQ(text->fontSize, GetParam().fontSize);
    EXPECT_EQ(text->lines, GetParam().lines);
    EXPECT_FALSE(text->smallFont);
    EXPECT_EQ(text->font, nullptr);  // drawn when the run is prepared, not by the parse
}

// Joined shows the --opt=value forms, and shows "--" ending the options so that "--x" is kept as a
// line. In FromInput no words follow the options, so the lines are empty.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextFontLine,
    ::testing::Values(
        TextCase{"Lines", {"text", "--font", "f.ttf", "--size", "12", "a", "b"}, "f.ttf", 12, {"a", "b"}},
        TextCase{"Joined", {"text", "--size=9", "--font=f.ttf", "--", "--x"}, "f.ttf", 9, {"--x"}},
        TextCase{"FromInput", {"text", "--font", "f.pcf", "--size", "13"}, "f.pcf", 13, {}}),
    [](const auto& row) { return std::string(row.param.name); });

// One row of the error table: the words, and the exact message ParseCommandLine must return,
// compared as a whole string.
struct ErrorCase {
    const char* name;
    Words arguments;
    std::string error;
};

class WrongFontLine : public ::testing::TestWithParam<ErrorCase> {};

// Only the error string is checked; any plan returned alongside it is ignored.
TEST_P(WrongFontLine, SaysWhatIsWrong) {
    EXPECT_EQ(ParseCommandLine(GetParam().arguments).error, GetParam().error);
}

// For font, the rows cover the size bounds (0 and 256 refused, 12px not a whole number) and a
// backwards or empty --chars. They also cover an OUT not ending in .h, a missing OUT, a --name
// starting with a digit, and chaining with '+'. For text, --font and --size each need the other,
// --small excludes --font, and --font= with nothing after it is refused.
INSTANTIATE_TEST_SUITE_P(
    Errors, WrongFontLine,
    ::testing::Values(
        ErrorCase{"FontWithoutSize",
                  {"font", "a.ttf", "a.h"},
                  "font needs --size PX, the size to draw the font at"},
        ErrorCase{"FontSizeZero",
                  {"font", "a.ttf", "a.h", "--size", "0"},
                  "font --size needs a whole number of pixels from 1 to 255, not '0'"},
        ErrorCase{"FontSizeTooLarge",
                  {"font", "a.ttf", "a.h", "--size", "256"},
                  "font --size needs a whole number of pixels from 1 to 255, not '256'"},
        ErrorCase{"FontSizeNoNumber",
                  {"font", "a.ttf", "a.h", "--size", "12px"},
                  "font --size needs a whole number of pixels from 1 to 255, not '12px'"},
        ErrorCase{"FontBackwardsRange",
                  {"font", "a.ttf", "a.h", "--size", "12", "--chars", "126-32"},
                  "font --chars takes codes and ranges such as 32-126,176,0x2500-0x257F, but in '126-32' "
                  "'126-32' runs backwards"},
        ErrorCase{"FontEmptyChars",
                  {"font", "a.ttf", "a.h", "--size", "12", "--chars="},
                  "font --chars takes codes and ranges such as 32-126,176,0x2500-0x257F, but in '' an empty "
                  "item between commas"},
        ErrorCase{"FontOutNoHeader",
                  {"font", "a.ttf", "a.c", "--size", "12"},
                  "font OUT must end in .h, a C header, not 'a.c'"},
        ErrorCase{"FontWithoutOut", {"font", "a.ttf", "--size", "12"}, "font needs a font FILE and an OUT.h"},
        ErrorCase{
            "FontNameNoIdentifier",
            {"font", "a.ttf", "a.h", "--size", "12", "--name", "9x"},
            "font --name needs a C identifier (letters, digits and _, not starting with a digit or _, no "
            "keyword), not '9x'"},
        ErrorCase{"FontChained",
                  {"font", "a.ttf", "a.h", "--size", "12", "+", "init"},
                  "font stands alone, with no '+': lcdctl font FILE --size PX [--chars RANGES] [--name NAME] "
                  "[--progmem] OUT.h"},
        ErrorCase{"TextFontWithoutSize",
                  {"text", "--font", "f.ttf", "a"},
                  "text --font needs --size PX, the size to draw it at"},
        ErrorCase{"TextSizeWithoutFont",
                  {"text", "--size", "12", "a"},
                  "text --size is the size of a --font FILE, and none was given"},
        ErrorCase{"TextSmallAndFont",
                  {"text", "--small", "--font", "f.ttf", "--size", "12"},
                  "text takes one font: --small or --font, not both"},
        ErrorCase{"TextBadSize",
                  {"text", "--font", "f.ttf", "--size", "x"},
                  "text --size needs a whole number of pixels from 1 to 255, not 'x'"},
        ErrorCase{"TextEmptyFont", {"text", "--font=", "--size", "12"}, "text --font needs a FILE"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lcd::testing
