// SPDX-License-Identifier: GPL-3.0-or-later
// Each C array compiled by the system's C compiler, as firmware will compile it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "OutsideProgram.h"
#include "PictureFixtures.h"
#include "ProgramRun.h"
#include "ScratchDirectory.h"
#include "picture/PictureFiles.h"

namespace lcd::testing {
namespace {

// One row of the parameter table: the instance's name, the file written (its last letter picks a
// header or a source), and whether the array is written for program memory.
struct CArrayCase {
    const char* name;
    const char* fileName;
    bool progmem;
};

// Parameterised over CArrayCase; it holds no state of its own.
class CCompilerReadBackTest : public ::testing::TestWithParam<CArrayCase> {};

// An ASSERT in a void helper returns from this helper only, so the failure is recorded but the
// calling test carries on.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

// Builds main.c with the array as firmware would (strict C99, every warning an error; a .h is included by
// main.c, a .c compiled beside it; the host has no AVR library, so a stand-in pgmspace.h) and runs it.
struct FirmwareRun {
    ProgramRun compile;
    ProgramRun dump;  // run only when the compile succeeded
};

FirmwareRun CompileAndRun(const ScratchDirectory& scratch, const std::string& arrayFile,
                          const std::string& mainSource) {
    // main.c and the array reach pgmspace.h as <avr/pgmspace.h> through -I include, where PROGMEM
    // is defined as nothing, so the program-memory arrays compile on the host.
    std::filesystem::create_directories(scratch.Path("include/avr"));
    WriteText(scratch.Path("include/avr/pgmspace.h"), "#define PROGMEM\n");
    WriteText(scratch.Path("main.c"), mainSource);
    // The last letter decides the build: "logo.h" ends in 'h', so only main.c is compiled and
    // includes it; "logo.c" ends in 'c' and is compiled beside main.c.
    const bool header = arrayFile.back() == 'h';
    const std::string sources =
        ShellQuoted(scratch.Path("main.c")) + (header ? "" : " " + ShellQuoted(arrayFile));
    FirmwareRun run;
    // -I on the scratch root lets main.c's #include "logo.h" find the written header, and 2>&1
    // folds the diagnostics into compile.output for the failure message.
    run.compile = RunProgram("cc -std=c99 -pedantic -Wall -Wextra -Werror -I" +
                             ShellQuoted(scratch.Path("include")) + " -I" + ShellQuoted(scratch.Root()) +
                             " " + sources + " -o " + ShellQuoted(scratch.Path("dump")) + " 2>&1");
    // After a failed compile, dump stays default-constructed and the caller stops at its compile
    // assertion.
    if (run.compile.status == 0) {
        run.dump = RunProgram(ShellQuoted(scratch.Path("dump")));
    }
    return run;
}

// The array compiles without a warning in strict C and holds the display's bytes in page order.
TEST_P(CCompilerReadBackTest, CompilesAndHoldsThePagesInOrder) {
    ASSERT_TRUE(ProgramInstalled("cc", "gcc"));
    ScratchDirectory scratch;
    const std::string file = scratch.Path(GetParam().fileName);
    // The file is saved with the case's program-memory choice, and the same page buffer is rebuilt
    // below as the expected bytes.
    SavePictureFile(file, IrregularPages(), {"", GetParam().progmem});
    const bool header = file.back() == 'h';
    // For a source, main.c declares logo as 1024 bytes itself; it writes every byte to stdout and
    // exits 1 if fwrite writes fewer than 1024.
    const FirmwareRun run =
        CompileAndRun(scratch, file,
                      std::string("#include <stdio.h>\n#include <stdint.h>\n") +
                          (header ? "#include \"logo.h\"\n" : "extern const uint8_t logo[1024];\n") +
                          "int main(void) {\n"
                          "    return fwrite(logo, 1, sizeof logo, stdout) == 1024 ? 0 : 1;\n"
                          "}\n");
    ASSERT_EQ(run.compile.status, 0) << run.compile.output;
    ASSERT_EQ(run.dump.status, 0);
    const PageBuffer pages = IrregularPages();
    // Byte for byte: the dump must equal the pages in their buffer order.
    EXPECT_EQ(run.dump.output, std::string(pages.begin(), pages.end()));
}

// The lambda names each instance after CArrayCase::name, such as .../Header or
// .../SourceInProgramMemory.
INSTANTIATE_TEST_SUITE_P(EveryArrayKind, CCompilerReadBackTest,
                         ::testing::Values(CArrayCase{"Header", "logo.h", false},
                                           CArrayCase{"HeaderInProgramMemory", "logo.h", true},
                                           CArrayCase{"Source", "logo.c", false},
                                           CArrayCase{"SourceInProgramMemory", "logo.c", true}),
                         [](const auto& row) { return std::string(row.param.name); });

class CCompilerAnimationTest : public ::testing::TestWithParam<CArrayCase> {};

// An animation's frames and durations compile as firmware compiles them, and hold what was written.
TEST_P(CCompilerAnimationTest, CompilesAndHoldsEveryFrameAndItsDuration) {
    ASSERT_TRUE(ProgramInstalled("cc", "gcc"));
    ScratchDirectory scratch;
    // Only the parameter's file extension is used; the name walk matches the arrays walk and
    // walk_ms that main.c reads.
    const std::string file = scratch.Path(std::string(GetParam().fileName) == "logo.h" ? "walk.h" : "walk.c");
    // The second frame is the first reversed, so a frame written twice or out of order shows up as
    // a difference.
    PageBuffer second = IrregularPages();
    std::reverse(second.begin(), second.end());
    // 655350 ms is ten times 65535, too large for 16 bits, so walk_ms must keep it whole; the last
    // frame is all zeros and lasts 20 ms.
    const std::vector<TimedFrame> frames{{IrregularPages(), std::chrono::milliseconds(100)},
                                         {second, std::chrono::milliseconds(655'350)},
                                         {PageBuffer{}, std::chrono::milliseconds(20)}};
    SaveAnimationFile(file, frames, {"", GetParam().progmem});
    const bool header = file.back() == 'h';
    // main.c writes all three frames' 3 * 1024 bytes, then each duration as a decimal line.
    const FirmwareRun run = CompileAndRun(
        scratch, file,
        std::string("#include <stdio.h>\n#include <stdint.h>\n") +
            (header ? "#include \"walk.h\"\n"
                    : "extern const uint8_t walk[3][1024];\nextern const uint32_t walk_ms[3];\n") +
            "int main(void) {\n"
            "    unsigned i;\n"
            "    if (fwrite(walk, 1, sizeof walk, stdout) != 3 * 1024) return 1;\n"
            "    for (i = 0; i < sizeof walk_ms / sizeof walk_ms[0]; ++i) {\n"
            "        printf(\"%lu\\n\", (unsigned long)walk_ms[i]);\n"
            "    }\n"
            "    return 0;\n"
            "}\n");
    ASSERT_EQ(run.compile.status, 0) << run.compile.output;
    ASSERT_EQ(run.dump.status, 0);
    // Expected output: the frames' bytes in order, then "100\n655350\n20\n".
    std::string expected;
    for (const TimedFrame& frame : frames) {
        expected.append(frame.pages.begin(), frame.pages.end());
    }
    expected += "100\n655350\n20\n";
    EXPECT_EQ(run.dump.output, expected);
}

// The same four cases as the still picture; only the extension and the program-memory choice are
// taken from them.
INSTANTIATE_TEST_SUITE_P(EveryArrayKind, CCompilerAnimationTest,
                         ::testing::Values(CArrayCase{"Header", "logo.h", false},
                                           CArrayCase{"HeaderInProgramMemory", "logo.h", true},
                                           CArrayCase{"Source", "logo.c", false},
                                           CArrayCase{"SourceInProgramMemory", "logo.c", true}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lcd::testing
