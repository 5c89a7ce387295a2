// SPDX-License-Identifier: GPL-3.0-or-later
// The README's routine that draws a string with a font header, compiled by the system's C compiler with a
// header lcdctl font wrote, and run against two stand-in controllers: what it leaves on them must be the
// hand-drawn font's glyphs where the routine was asked to put them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "OutsideProgram.h"
#include "PictureProgramFixture.h"
#include "TinyFontPicture.h"
#include "picture/ProgramRun.h"

namespace lcd::testing {
namespace {

// The README's C block that includes "sans12.h".
std::string ReadmeFontRoutine() {
    const std::string readme = FileText(LCD_README);
    const std::size_t include = readme.find("#include \"sans12.h\"");
    if (include == std::string::npos) {
        return {};
    }
    const std::size_t start = readme.rfind("```c\n", include);
    const std::size_t end = readme.find("```\n", include);
    if (start == std::string::npos || end == std::string::npos) {
        return {};
    }
    return readme.substr(start + 5, end - start - 5);
}

// Two controllers as the display has them: each a page and a Y address, advanced after every data byte.
const std::string Controllers = R"(
static uint8_t screen[8][128];
static uint8_t page_of[2];
static uint8_t y_of[2];

void ks0108_command(uint8_t half, uint8_t instruction) {
    if ((instruction & 0xF8) == 0xB8) {
        page_of[half] = instruction & 0x07;
    } else if ((instruction & 0xC0) == 0x40) {
        y_of[half] = instruction & 0x3F;
    }
}

void ks0108_data(uint8_t half, uint8_t byte) {
    screen[page_of[half]][half * 64 + y_of[half]] = byte;
    y_of[half] = (y_of[half] + 1) & 0x3F;
}

int main(void) {
    int row;
    int column;
    draw_text(60, 0, "Hig");
    draw_text(0, 2, "iZi");
    draw_char(10, 4, 0x2192);
    draw_text(122, 6, "j|H");
    draw_text(0, 7, "H");
    for (row = 0; row < 64; ++row) {
        for (column = 0; column < 128; ++column) {
            putchar(screen[row / 8][column] >> (row % 8) & 1 ? '#' : '.');
        }
        putchar('\n');
    }
    return 0;
}
)";

class FontCompile : public PictureProgramFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(FontCompile, TheReadmesRoutineDrawsTheHeadersGlyphs) {
    ASSERT_TRUE(ProgramInstalled("cc", "gcc"));
    const std::string routine = ReadmeFontRoutine();
    ASSERT_FALSE(routine.empty()) << "README.md has no C block that includes \"sans12.h\"";
    std::vector<std::string> font{"font",          TinyFontPath(),          "--size", "10", "--chars",
                                  "32-126,0x2192", scratch.Path("sans12.h")};
    if (GetParam()) {
        font.push_back("--progmem");
    }
    const ProgramResult made = Run(font);
    ASSERT_EQ(made.status, 0) << made.err;
    // The host has no AVR library: PROGMEM stands for nothing.
    std::filesystem::create_directories(scratch.Path("include/avr"));
    std::ofstream(scratch.Path("include/avr/pgmspace.h")) << "#define PROGMEM\n";
    std::ofstream(scratch.Path("main.c")) << "#include <stdio.h>\n" << routine << Controllers;
    const ProgramRun compile =
        RunProgram("cc -std=c99 -pedantic -Wall -Wextra -Werror -I" + ShellQuoted(scratch.Path("include")) +
                   " -I" + ShellQuoted(scratch.Root()) + " " + ShellQuoted(scratch.Path("main.c")) + " -o " +
                   ShellQuoted(scratch.Path("draw")) + " 2>&1");
    ASSERT_EQ(compile.status, 0) << compile.output;
    const ProgramRun drawn = RunProgram(ShellQuoted(scratch.Path("draw")));
    ASSERT_EQ(drawn.status, 0);

    Picture expected;
    DrawTiny(expected, 60, 0, U"Hig");      // across the middle of the display
    DrawTiny(expected, 0, 16, U"iZi");      // 'Z' is not in the font
    DrawTiny(expected, 10, 32, U"\u2192");  // a code past Latin-1
    DrawTiny(expected, 122, 48, U"j|H");    // cut at the right edge
    DrawTiny(expected, 0, 56, U"H");        // the last page: the glyphs' second page is left out
    EXPECT_EQ(drawn.output, AsText(expected));
}

INSTANTIATE_TEST_SUITE_P(Headers, FontCompile, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "InProgramMemory" : "InMemory"; });

// A font file names itself: a name that would end the header's comment early, or open another, must leave
// the header a C compiler takes.
using FontsOwnName = PictureProgramFixture;

TEST_F(FontsOwnName, CannotBreakTheHeader) {
    ASSERT_TRUE(ProgramInstalled("cc", "gcc"));
    std::string bdf = FileText(TinyFontPath());
    const std::string family = "FAMILY_NAME \"Tiny\"";
    ASSERT_NE(bdf.find(family), std::string::npos);
    bdf.replace(bdf.find(family), family.size(), "FAMILY_NAME \"Ti*/ny/*\"");
    const std::string font = scratch.Write("odd.bdf", Bytes(bdf));
    const ProgramResult made = Run({"font", font, "--size", "10", scratch.Path("odd.h")});
    ASSERT_EQ(made.status, 0) << made.err;
    std::ofstream(scratch.Path("main.c"))
        << "#include \"odd.h\"\nint main(void) { return odd_widths[0] == 3 ? 0 : 1; }\n";
    const ProgramRun compile = RunProgram(
        "cc -std=c99 -pedantic -Wall -Werror -Wno-unused-const-variable -I" + ShellQuoted(scratch.Root()) +
        " " + ShellQuoted(scratch.Path("main.c")) + " -o " + ShellQuoted(scratch.Path("odd")) + " 2>&1");
    ASSERT_EQ(compile.status, 0) << compile.output;
    EXPECT_EQ(RunProgram(ShellQuoted(scratch.Path("odd"))).status, 0);
}

}  // namespace
}  // namespace lcd::testing
