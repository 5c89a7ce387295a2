// SPDX-License-Identifier: GPL-3.0-or-later
// lcdctl convert --compress: the header compiled by the system's C compiler with a program that plays it,
// every frame of NAME_apply against the frame the same convert writes without --compress, and NAME_send's
// runs against the runs worked out by hand.

#include <gtest/gtest.h>

#include <filesystem>

#include "OutsideProgram.h"
#include "PictureProgramFixture.h"
#include "picture/AnimationFiles.h"

namespace lcd::testing {
namespace {

// Four 128 x 64 frames: a bar over columns 0-3; a bar over columns 62-65, across the controllers' halves;
// the same again; no bar, and on row 0 columns 10 and 12 lit.
QByteArray FourFrames() {
    const auto bar = [](int from) { return [from](int x, int) { return x >= from && x < from + 4; }; };
    return TwoColourAnimatedGif(128, 64,
                                {{bar(0), 5},
                                 {bar(62), 5},
                                 {bar(62), 5},
                                 {[](int x, int y) { return y == 0 && (x == 10 || x == 12); }, 5}});
}

// The runs NAME_send hands over for FourFrames, as the recording routine below prints them: each call
// "page column count: bytes".
std::string SentRuns() {
    std::string out = "frame 0\n";
    const std::string ff4 = " ff ff ff ff";
    for (int page = 0; page < 8; ++page) {
        std::string left = ff4;
        for (int i = 4; i < 64; ++i) {
            left += " 00";
        }
        std::string right;
        for (int i = 0; i < 64; ++i) {
            right += " 00";
        }
        out +=
            std::to_string(page) + " 0 64:" + left + "\n" + std::to_string(page) + " 64 64:" + right + "\n";
    }
    // The bar moves: columns 0-3 cleared, 62-63 and 64-65 lit, one run each, as no run crosses column 64.
    out += "frame 1\n";
    for (int page = 0; page < 8; ++page) {
        const std::string p = std::to_string(page);
        out += p + " 0 4: 00 00 00 00\n" + p + " 62 2: ff ff\n" + p + " 64 2: ff ff\n";
    }
    out += "frame 2\n";
    // The bar cleared; on page 0 columns 10 and 12 lit, and the unchanged 11 between sent with them.
    out += "frame 3\n0 10 3: 01 00 01\n";
    for (int page = 0; page < 8; ++page) {
        const std::string p = std::to_string(page);
        out += p + " 62 2: 00 00\n" + p + " 64 2: 00 00\n";
    }
    return out;
}

struct CompressCase {
    const char* name;
    const char* file;  // OUT's name: "anim.h" or "anim.c"
    std::vector<std::string> options;
    bool checkRuns;  // the send routine's runs checked against SentRuns
};

void PrintTo(const CompressCase& c, std::ostream* os) {
    *os << c.name;
}

class CompressedAnimationTest : public PictureProgramFixture,
                                public ::testing::WithParamInterface<CompressCase> {
  protected:
    // Builds main.c with the compressed file and the plain header, in strict C with every warning an
    // error, -Wconversion too as much firmware is built with it (the host has no AVR library: a stand-in
    // pgmspace.h), and runs it.
    ProgramResult CompileAndRun(const std::string& compressed, const std::string& main) {
        std::filesystem::create_directories(scratch.Path("include/avr"));
        scratch.Write("include/avr/pgmspace.h",
                      Bytes(std::string("#define PROGMEM\n#define pgm_read_byte(p) (*(const uint8_t *)(p))\n"
                                        "#define pgm_read_word(p) (*(const uint16_t *)(p))\n"
                                        "#define pgm_read_dword(p) (*(const uint32_t *)(p))\n")));
        std::vector<std::string> compile{"/usr/bin/cc",
                                         "-std=c99",
                                         "-pedantic",
                                         "-Wall",
                                         "-Wextra",
                                         "-Wconversion",
                                         "-Werror",
                                         "-I" + scratch.Path("include"),
                                         "-I" + scratch.Root(),
                                         scratch.Write("main.c", Bytes(main)),
                                         "-o",
                                         scratch.Path("play")};
        if (compressed.ends_with(".c")) {
            compile.push_back(compressed);
        }
        const ProgramResult compiled = RunProgram(compile, scratch.Root());
        EXPECT_EQ(compiled.status, 0) << compiled.err << compiled.out;
        return compiled.status == 0 ? RunProgram({scratch.Path("play")}, scratch.Root()) : compiled;
    }
};

TEST_P(CompressedAnimationTest, PlaysEveryFrameAsTheUncompressedArrayHoldsIt) {
    ASSERT_TRUE(ProgramInstalled("cc", "gcc"));
    const QByteArray gif = FourFrames();
    const std::string source = scratch.Write("anim.gif", std::vector<std::uint8_t>(gif.begin(), gif.end()));
    const std::string compressed = scratch.Path(GetParam().file);
    std::vector<std::string> arguments{"convert", source, compressed, "--compress"};
    arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
    const ProgramResult written = Run(arguments);
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.err, "");
    std::vector<std::string> plainArguments{"convert", source, scratch.Path("plain.h")};
    for (const std::string& option : GetParam().options) {
        if (option != "--progmem") {
            plainArguments.push_back(option);
        }
    }
    ASSERT_EQ(Run(plainArguments).status, 0);

    // A .c is reached through declarations of its own, as firmware linking it writes them.
    const std::string declarations =
        compressed.ends_with(".h")
            ? "#include \"anim.h\"\n"
            : "enum { anim_frames = 4, anim_buffer_size = sizeof plain[0] };\n"
              "void anim_apply(uint16_t frame, uint8_t buffer[anim_buffer_size]);\n"
              "void anim_send(uint16_t frame, void (*send)(uint8_t page, uint8_t column, uint8_t count, "
              "const uint8_t *bytes));\n";
    const std::string main =
        "#include <stdio.h>\n#include <string.h>\n#include <avr/pgmspace.h>\n#include \"plain.h\"\n" +
        declarations +
        "static void record(uint8_t page, uint8_t column, uint8_t count, const uint8_t *bytes) {\n"
        "    printf(\"%u %u %u:\", page, column, count);\n"
        "    for (uint8_t i = 0; i < count; ++i) printf(\" %02x\", pgm_read_byte(&bytes[i]));\n"
        "    printf(\"\\n\");\n}\n"
        "int main(void) {\n"
        "    uint8_t buffer[anim_buffer_size];\n"
        "    memset(buffer, 0xa5, sizeof buffer); /* anything, before frame 0 */\n"
        "    if (sizeof buffer != sizeof plain[0] || anim_frames != sizeof plain / sizeof plain[0]) return "
        "2;\n"
        "    for (uint16_t frame = 0; frame < anim_frames; ++frame) {\n"
        "        anim_apply(frame, buffer);\n"
        "        printf(\"frame %u %s\\n\", frame, memcmp(buffer, plain[frame], sizeof buffer) == 0 ? "
        "\"same\" : "
        "\"differs\");\n"
        "    }\n"
        "    for (uint16_t frame = 0; frame < anim_frames; ++frame) {\n"
        "        printf(\"frame %u\\n\", frame);\n"
        "        anim_send(frame, record);\n"
        "    }\n"
        "    return 0;\n}\n";
    const ProgramResult played = CompileAndRun(compressed, main);
    ASSERT_EQ(played.status, 0) << played.err;
    const std::string applied = "frame 0 same\nframe 1 same\nframe 2 same\nframe 3 same\n";
    ASSERT_EQ(played.out.substr(0, applied.size()), applied) << played.out;
    if (GetParam().checkRuns) {
        EXPECT_EQ(played.out.substr(applied.size()), SentRuns());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, CompressedAnimationTest,
    ::testing::Values(CompressCase{"Header", "anim.h", {}, true},
                      CompressCase{"HeaderInProgramMemory", "anim.h", {"--progmem"}, true},
                      CompressCase{"Source", "anim.c", {}, true},
                      // The canvas's own layout: 100 columns, two pages.
                      CompressCase{"Canvas", "anim.h", {"--size", "100x16", "--fit", "stretch"}, false}),
    [](const auto& row) { return std::string(row.param.name); });

// The README's C block that includes "walk.h".
std::string ReadmePlayRoutine() {
    const std::string readme = FileText(LCD_README);
    const std::size_t include = readme.find("#include \"walk.h\"");
    const std::size_t start = include == std::string::npos ? include : readme.rfind("```c\n", include);
    const std::size_t end = include == std::string::npos ? include : readme.find("```\n", include);
    if (start == std::string::npos || end == std::string::npos) {
        return {};
    }
    return readme.substr(start + 5, end - start - 5);
}

// Two controllers as the display has them, each a page and a Y address advanced after every data byte; at
// each frame's wait, what they hold is compared with the uncompressed frame.
const std::string ControllersComparing = R"(
static uint8_t screen[1024];
static uint8_t page_of[2];
static uint8_t y_of[2];
static unsigned shown;

void ks0108_command(uint8_t half, uint8_t instruction) {
    if ((instruction & 0xF8) == 0xB8) {
        page_of[half] = instruction & 0x07;
    } else if ((instruction & 0xC0) == 0x40) {
        y_of[half] = instruction & 0x3F;
    }
}

void ks0108_data(uint8_t half, uint8_t byte) {
    screen[page_of[half] * 128 + half * 64 + y_of[half]] = byte;
    y_of[half] = (y_of[half] + 1) & 0x3F;
}

void delay_ms(uint32_t ms) {
    const unsigned frame = shown++ % (unsigned)(sizeof plain / sizeof plain[0]);
    printf("frame %u %s for %u ms\n", frame, memcmp(screen, plain[frame], sizeof screen) == 0 ? "shown" : "wrong",
           (unsigned)ms);
}

int main(void) {
    memset(screen, 0x5a, sizeof screen);
    play_walk();
    play_walk();
    return 0;
}
)";

// The README's loop, on a model of the controllers: every frame on the display as the plain array holds it,
// twice round.
using ReadmeLoopTest = PictureProgramFixture;

TEST_F(ReadmeLoopTest, ShowsEveryFrameOnTheControllers) {
    ASSERT_TRUE(ProgramInstalled("cc", "gcc"));
    const std::string routine = ReadmePlayRoutine();
    ASSERT_FALSE(routine.empty()) << "README.md has no C block that includes \"walk.h\"";
    const QByteArray gif = FourFrames();
    const std::string source = scratch.Write("anim.gif", std::vector<std::uint8_t>(gif.begin(), gif.end()));
    ASSERT_EQ(Run({"convert", source, scratch.Path("walk.h"), "--compress"}).status, 0);
    ASSERT_EQ(Run({"convert", source, scratch.Path("plain.h")}).status, 0);
    const std::string main =
        scratch.Write("main.c", Bytes("#include <stdio.h>\n#include <string.h>\n#include \"plain.h\"\n" +
                                      routine + ControllersComparing));
    const ProgramResult compiled =
        RunProgram({"/usr/bin/cc", "-std=c99", "-pedantic", "-Wall", "-Wextra", "-Werror",
                    "-I" + scratch.Root(), main, "-o", scratch.Path("loop")},
                   scratch.Root());
    ASSERT_EQ(compiled.status, 0) << compiled.err << compiled.out;
    std::string expected;
    for (int frame = 0; frame < 8; ++frame) {
        expected += "frame " + std::to_string(frame % 4) + " shown for 50 ms\n";
    }
    EXPECT_EQ(RunProgram({scratch.Path("loop")}, scratch.Root()).out, expected);
}

}  // namespace
}  // namespace lcd::testing
