// SPDX-License-Identifier: GPL-3.0-or-later
// lcdctl with fonts from font files, started as a shell starts it: text --font on the virtual module, and
// font's header, its warnings and its refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PictureProgramFixture.h"
#include "TinyFontPicture.h"

namespace lcd::testing {
namespace {

// An empty subclass: the font tests share PictureProgramFixture's scratch folder and Run, under a
// suite name of their own.
class FontProgram : public PictureProgramFixture {};

// Four lines of two pages each fill the display; a fifth has no room. 'Z' is not in the font, and neither
// is the '?' it would be drawn as.
TEST_F(FontProgram, TextWithAFontFileShowsItsLinesOneUnderTheOther) {
    // At --size 10 each line takes 16 rows, so lines start at y 0, 16, 32 and 48; 64 rows hold
    // four, and the fifth argument, the last "H", is the one left off.
    const ProgramResult run =
        Run({"--port", "none", "--image", scratch.Path("shown.txt"), "init", "+", "clear", "+", "text",
             "--font", TinyFontPath(), "--size", "10", "Hig", "j|\u2192", "iZi", "H", "H"});
    EXPECT_EQ(run.status, 0) << run.err;
    Picture expected;
    DrawTiny(expected, 0, 0, U"Hig");
    DrawTiny(expected, 0, 16, U"j|\u2192");
    // The run warns that U+005A is left out; the expected line is drawn by DrawTiny from the same
    // string.
    DrawTiny(expected, 0, 32, U"iZi");
    DrawTiny(expected, 0, 48, U"H");
    EXPECT_EQ(FileText(scratch.Path("shown.txt")), AsText(expected));
    // Both warnings come in this order, the line count before the missing glyph, and the exit
    // status above stays 0 with both.
    EXPECT_EQ(run.err, "lcdctl: warning: at 10 px a line of '" + TinyFontPath() +
                           "' takes 2 pages, so the display has 4 lines; the lines after line 4 are ignored\n"
                           "lcdctl: warning: '" +
                           TinyFontPath() + "' has no glyph for U+005A; each is left out\n");
}

TEST_F(FontProgram, TextLinesFromStandardInputToo) {
    // No text follows --size, so the lines come from the third argument of RunLcdctl, the standard
    // input "gH\n|\n": two lines, drawn at y 0 and 16.
    const ProgramResult run = RunLcdctl({"--port", "none", "--image", scratch.Path("shown.txt"), "init", "+",
                                         "clear", "+", "text", "--font", TinyFontPath(), "--size", "10"},
                                        scratch.Root(), "gH\n|\n");
    EXPECT_EQ(run.status, 0) << run.err;
    Picture expected;
    DrawTiny(expected, 0, 0, U"gH");
    DrawTiny(expected, 0, 16, U"|");
    EXPECT_EQ(FileText(scratch.Path("shown.txt")), AsText(expected));
    // Both lines fit and every character is in the font, so nothing is said.
    EXPECT_EQ(run.err, "");
}

// A font that cannot be used is found before anything is sent: no picture of the module is left.
TEST_F(FontProgram, TextWithAFontThatCannotBeUsedWritesNothing) {
    // The font is refused at 12 px although init comes first on the line; the --image file is
    // never created.
    const ProgramResult run = Run({"--port", "none", "--image", scratch.Path("shown.txt"), "init", "+",
                                   "text", "--font", TinyFontPath(), "--size", "12", "Hi"});
    // Exit status 1 marks an input that cannot be used; the refusal table below uses 2 for a
    // command line that is itself wrong.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "lcdctl: '" + TinyFontPath() + "' is a bitmap font of 10 px only, not 12 px\n");
    EXPECT_EQ(FilesIn(scratch.Root()), std::vector<std::string>{});
}

TEST_F(FontProgram, FontWritesTheHeaderAndWarnsOfWhatTheFontLacks) {
    const ProgramResult run = Run({"font", TinyFontPath(), "--size", "10", "--chars",
                                   "0x47-0x49,0x2190-0x2193", scratch.Path("tiny.h")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "lcdctl: warning: '" + TinyFontPath() +
                           "' lacks 5 of the characters asked for (U+0047, U+0049, U+2190, U+2191, U+2193), "
                           "which the table leaves out\n");
    const std::string header = FileText(scratch.Path("tiny.h"));
    // The include guard comes from the output's name: tiny.h gives TINY_H, and the glyph count's
    // macro starts with the same tiny.
    EXPECT_NE(header.find("#ifndef TINY_H\n#define TINY_H\n"), std::string::npos) << header;
    EXPECT_NE(header.find("#define tiny_glyph_count 2 "), std::string::npos) << header;
    // 72 is U+0048, 'H', and 8594 is U+2192: the two asked-for characters the font has, each on a
    // row of the table.
    EXPECT_NE(header.find("{72, 1, 0},"), std::string::npos) << header;
    EXPECT_NE(header.find("{8594, 1, 1},"), std::string::npos) << header;
    EXPECT_EQ(run.out, "");
}

// One refusal of font: a test name, the arguments after "font", the exit status expected and a
// piece of standard error it must contain.
struct Refusal {
    const char* name;
    // After "font": {tiny} stands for the tiny font's path, and an output is in the scratch folder.
    std::vector<std::string> arguments;
    // 1 where the font, its characters or the output folder fail; 2 where the command line itself
    // is wrong, as the rows below show.
    int status;
    std::string says;
};

class FontRefusal : public PictureProgramFixture, public ::testing::WithParamInterface<Refusal> {};

TEST_P(FontRefusal, IsOneLineAndNoHeader) {
    // Arguments are rewritten in order: {tiny} becomes the font's path, names ending in .h or .txt
    // move into the scratch folder (so "no/out.h" names a folder there that does not exist), and
    // anything else, such as "none.ttf", a size or a range, is kept as written.
    std::vector<std::string> arguments{"font"};
    for (const std::string& argument : GetParam().arguments) {
        arguments.push_back(argument == "{tiny}"                                     ? TinyFontPath()
                            : argument.ends_with(".h") || argument.ends_with(".txt") ? scratch.Path(argument)
                                                                                     : argument);
    }
    const ProgramResult run = Run(arguments);
    EXPECT_EQ(run.status, GetParam().status);
    // Only part of the message is checked, so the row's text may sit anywhere in the line.
    EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
    EXPECT_TRUE(run.err.starts_with("lcdctl: ")) << run.err;
    // The first newline must be the last character: one line. An empty err would pass this check,
    // since size() - 1 wraps to npos, but not the starts_with above.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    // Every refusal leaves the scratch folder empty: no header, not even part of one.
    EXPECT_EQ(FilesIn(scratch.Root()), std::vector<std::string>{});
}

// Rows are named by their name field, so each case shows under its own name, such as BadRange, in
// the test list.
INSTANTIATE_TEST_SUITE_P(
    Refusals, FontRefusal,
    ::testing::Values(
        Refusal{"MissingFont", {"none.ttf", "--size", "10", "out.h"}, 1, "Could not open 'none.ttf'"},
        Refusal{"AnotherSize", {"{tiny}", "--size", "11", "out.h"}, 1, "is a bitmap font of 10 px only"},
        Refusal{"NoneOfTheCharacters",
                {"{tiny}", "--size", "10", "--chars", "65-70", "out.h"},
                1,
                "has none of the characters asked for"},
        Refusal{
            "FolderMissing", {"{tiny}", "--size", "10", "--chars", "72", "no/out.h"}, 1, "Could not save"},
        Refusal{
            "BadRange", {"{tiny}", "--size", "10", "--chars", "70-65", "out.h"}, 2, "'70-65' runs backwards"},
        Refusal{"NoSize", {"{tiny}", "out.h"}, 2, "font needs --size PX"},
        Refusal{"NotAHeader", {"{tiny}", "--size", "10", "out.txt"}, 2, "font OUT must end in .h"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lcd::testing
