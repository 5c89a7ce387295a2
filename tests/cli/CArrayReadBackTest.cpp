// SPDX-License-Identifier: GPL-3.0-or-later
// The C arrays lcdctl convert and --image write, compiled by the system's C compiler as firmware will
// compile them, and their bytes written out by the program made of them.

#include <gtest/gtest.h>

#include "OutsideProgram.h"
#include "PictureProgramFixture.h"
#include "picture/ProgramRun.h"

namespace lcd::testing {
namespace {

struct Export {
    const char* name;
    const char* fileName;
    std::vector<std::string> options;  // for convert
    bool throughImage;  // lcdctl --port none --image OUT init + image SOURCE, or lcdctl convert SOURCE OUT
};

class CArrayReadBackTest : public PictureProgramFixture, public ::testing::WithParamInterface<Export> {
  protected:
    // The array's bytes, as a program that includes (.h) or links (.c) it writes them out.
    std::string Dump(const std::string& path, const std::string& name, bool progmem) {
        const bool header = path.ends_with(".h");
        std::filesystem::create_directories(scratch.Path("build/avr"));
        // The host has no AVR library: a stand-in pgmspace.h lets the host compiler check the rest.
        scratch.Write("build/avr/pgmspace.h", Bytes("#define PROGMEM\n"));
        const std::string main = scratch.Write(
            "build/main.c",
            Bytes("#include <stdio.h>\n#include <stdint.h>\n" +
                  (header ? "#include \"" + path + "\"\n" : "extern const uint8_t " + name + "[1024];\n") +
                  "int main(void) { return fwrite(" + name + ", 1, sizeof " + name +
                  ", stdout) == 1024 ? 0 : 1; }\n"));
        std::vector<std::string> compile{"/usr/bin/cc",
                                         "-std=c99",
                                         "-pedantic",
                                         "-Wall",
                                         "-Wextra",
                                         "-Werror",
                                         "-I" + scratch.Path("build"),
                                         main,
                                         "-o",
                                         scratch.Path("build/dump")};
        if (!header) {
            compile.push_back(path);
        }
        const ProgramResult compiled = RunProgram(compile, scratch.Path("build"));
        EXPECT_EQ(compiled.status, 0) << compiled.err << compiled.out;
        EXPECT_EQ(FileText(path).find("PROGMEM") != std::string::npos, progmem);
        return RunProgram({scratch.Path("build/dump")}, scratch.Path("build")).out;
    }
};

TEST_P(CArrayReadBackTest, CompilesAndHoldsThePagesInOrder) {
    ASSERT_TRUE(ProgramInstalled("cc", "gcc"));
    const std::string out = scratch.Path(GetParam().fileName);
    std::vector<std::string> arguments{"convert", Source(), out};
    if (GetParam().throughImage) {
        arguments = {"--port", "none", "--image", out, "init", "+", "image", Source()};
    }
    arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
    const ProgramResult result = Run(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const bool progmem = std::find(arguments.begin(), arguments.end(), "--progmem") != arguments.end();
    const bool named = std::find(arguments.begin(), arguments.end(), "--name") != arguments.end();
    EXPECT_EQ(Dump(out, named ? "splash" : "logo", progmem), Blocks(SourceBlack).Pages());
}

INSTANTIATE_TEST_SUITE_P(
    Arrays, CArrayReadBackTest,
    ::testing::Values(Export{"ConvertHeader", "logo.h", {}, false},
                      Export{"ConvertSource", "logo.c", {}, false},
                      Export{
                          "ConvertNamedInProgramMemory", "logo.c", {"--name", "splash", "--progmem"}, false},
                      Export{"ConvertHeaderInProgramMemory", "logo.h", {"--progmem"}, false},
                      Export{"ImageHeader", "logo.h", {}, true}, Export{"ImageSource", "logo.c", {}, true}),
    [](const auto& row) { return std::string(row.param.name); });

// Two pictures into one header on an 8 x 4 canvas, both named source: the 4 x 2 source, each pixel doubled,
// and a 2 x 1 one whose right pixel is black, each pixel four times larger.
using CArrayBatchTest = PictureProgramFixture;

TEST_F(CArrayBatchTest, HoldsEachPictureUnderItsOwnNameAndSize) {
    ASSERT_TRUE(ProgramInstalled("cc", "gcc"));
    std::filesystem::create_directories(scratch.Path("more"));
    const std::string second = scratch.Write("more/source.pbm", Bytes("P1\n2 1\n0 1\n"));
    const std::string out = scratch.Path("icons.h");
    const ProgramResult result = Run({"convert", Source(), second, out, "--size", "8x4"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string main = scratch.Write(
        "main.c", Bytes("#include <stdio.h>\n#include \"icons.h\"\n"
                        "static void show(const uint8_t *bytes, unsigned count, uint8_t w, uint8_t h) {\n"
                        "    printf(\"%ux%u\", w, h);\n"
                        "    for (unsigned i = 0; i < count; ++i) printf(\" %02x\", bytes[i]);\n"
                        "    printf(\"\\n\");\n}\n"
                        "int main(void) {\n"
                        "    show(source, sizeof source, source_width, source_height);\n"
                        "    show(source_2, sizeof source_2, source_2_width, source_2_height);\n"
                        "    return 0;\n}\n"));
    const ProgramResult compiled =
        RunProgram({"/usr/bin/cc", "-std=c99", "-pedantic", "-Wall", "-Wextra", "-Werror",
                    "-I" + scratch.Root(), main, "-o", scratch.Path("show")},
                   scratch.Root());
    ASSERT_EQ(compiled.status, 0) << compiled.err << compiled.out;
    EXPECT_EQ(RunProgram({scratch.Path("show")}, scratch.Root()).out,
              "8x4 03 03 03 03 00 00 0c 0c\n8x4 00 00 00 00 0f 0f 0f 0f\n");
}

}  // namespace
}  // namespace lcd::testing
