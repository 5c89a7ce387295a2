// SPDX-License-Identifier: GPL-3.0-or-later
// lcdctl's wiring options: --wiring-fault, faults and wiring-check.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "InputPipe.h"
#include "NoPortSystemCalls.h"
#include "cli/CommandLine.h"
#include "cli/Run.h"
#include "cli/WiringReport.h"
#include "session/Session.h"

namespace lcd::cli {
namespace {

// Each row parses one argument list and, when no error is expected, compares the parsed fault with
// the expected one.
TEST(WiringCommandLine, ParsesTheWiringOptions) {
    struct Row {
        std::vector<std::string> arguments;
        std::string error;  // empty: parses
        // Rows that give no fault, including the one with "none", expect CorrectWiring.
        WiringFault fault = CorrectWiring;
    };
    // For "d5-d2" the expected fault lists 2 before 5, although the option names d5 first.
    const Row rows[] = {
        {{"--port", "none", "--wiring-fault", "d3-low", "init"}, "", {FaultKind::DataLow, 3, 0}},
        {{"--wiring-fault=d5-d2", "--port=none", "picture"}, "", {FaultKind::DataSwapped, 2, 5}},
        {{"--port", "none", "--wiring-fault", "none", "init"}, ""},
        {{"--wiring-fault", "cs-swapped", "init"},
         "--wiring-fault miswires the virtual module only, and needs --port none"},
        {{"--port", "direct", "--wiring-fault", "cs-swapped", "init"},
         "--wiring-fault miswires the virtual module only, and needs --port none"},
        // The last --port is the one that counts.
        {{"--port", "none", "--wiring-fault", "d3-low", "--port", "auto", "init"},
         "--wiring-fault miswires the virtual module only, and needs --port none"},
        {{"--port", "auto", "--wiring-fault", "d3-low", "--port", "none", "init"},
         "",
         {FaultKind::DataLow, 3, 0}},
        {{"--port", "none", "--wiring-fault", "d8-low", "init"},
         "--wiring-fault takes a fault name such as d3-low, d2-d5 or cs-swapped (lcdctl faults lists them), "
         "not 'd8-low'"},
        {{"--port", "none", "--wiring-fault"}, "--wiring-fault needs a value"},
    };
    for (const Row& row : rows) {
        const ParseResult result = ParseCommandLine(row.arguments);
        EXPECT_EQ(result.error, row.error) << ::testing::PrintToString(row.arguments);
        if (row.error.empty()) {
            EXPECT_EQ(result.plan.wiringFault, row.fault) << ::testing::PrintToString(row.arguments);
        }
    }
}

// The step defaults to 5000 ms when --step-ms is left out, and 0 is accepted.
TEST(WiringCommandLine, ParsesTheWiringCheckAndTheFaultList) {
    struct Row {
        std::vector<std::string> arguments;
        std::string error;
        int stepMs = 0;
    };
    const Row rows[] = {
        {{"wiring-check"}, "", 5000},
        {{"wiring-check", "--step-ms", "250"}, "", 250},
        {{"wiring-check", "--step-ms=0"}, "", 0},
        {{"wiring-check", "--step-ms"}, "wiring-check --step-ms needs a value"},
        {{"wiring-check", "--step-ms", "-1"},
         "wiring-check --step-ms needs a whole number of milliseconds from 0 to 3600000, not '-1'"},
        {{"wiring-check", "--pause-ms", "5"}, "wiring-check has no option '--pause-ms'"},
        {{"wiring-check", "5"}, "wiring-check takes only --step-ms N, not '5'"},
        {{"faults", "init"}, "faults takes no arguments and stands alone, but got 'init'"},
    };
    for (const Row& row : rows) {
        const ParseResult result = ParseCommandLine(row.arguments);
        EXPECT_EQ(result.error, row.error) << ::testing::PrintToString(row.arguments);
        if (row.error.empty()) {
            // Only wiring-check rows parse without an error here, so the std::get below never
            // meets the faults row.
            ASSERT_EQ(result.plan.commands.size(), 1u);
            const auto& check = std::get<WiringCheckCommand>(result.plan.commands[0]);
            EXPECT_EQ(check.pause, std::chrono::milliseconds(row.stepMs));
            EXPECT_FALSE(check.untilNext);
        }
    }
    // faults stands alone, so it lands in plan.own and leaves the command list empty.
    const ParseResult faults = ParseCommandLine({"faults"});
    EXPECT_EQ(faults.error, "");
    ASSERT_TRUE(faults.plan.own.has_value());
    EXPECT_TRUE(std::holds_alternative<FaultsCommand>(*faults.plan.own));
    EXPECT_TRUE(faults.plan.commands.empty());
}

TEST(WiringReport, ListsEveryFaultWithItsAdvice) {
    std::ostringstream out;
    FaultsCommand{}.Run(out);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    // Names are padded to 15 characters: "d3-low" is 6 characters plus 9 spaces, and
    // "e-di-swapped" is 12 plus 3.
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_EQ(
        lines[6],
        "d3-low         data line 3 (pin 5 of the port, DB3 of the module) is open or shorted to ground");
    EXPECT_EQ(lines[51], "e-di-swapped   E and D/I are swapped: port pin 1 must go to E, pin 17 to D/I");
}

// A run on the virtual module alone, its picture saved as a PBM and read back row by row.
class WiringSession : public ::testing::Test {
  protected:
    // Removes the PBM that Run wrote, even when an expectation failed partway through.
    ~WiringSession() override { std::remove(path.c_str()); }

    // Pixel rows 0-63, each 128 characters, '#' for a lit pixel.
    std::vector<std::string> Run(std::vector<std::string> arguments) {
        // Putting these first makes every run use the virtual module with no delay and save its
        // picture to path. A later --port in the arguments would still win, as the parse test
        // shows.
        arguments.insert(arguments.begin(), {"--port", "none", "--delay", "0", "--image", path});
        ParseResult parsed = ParseCommandLine(arguments);
        EXPECT_EQ(parsed.error, "");
        lcd::testing::NoPortSystemCalls noPort;
        Session session(noPort);
        const lcd::testing::InputPipe input;
        std::ostringstream errors;
        // PrepareRun must succeed before RunPlan, and the two share the same errors stream so a
        // failure prints what either one reported.
        EXPECT_EQ(PrepareRun(parsed.plan, input.Fd(), errors), ExitDone) << errors.str();
        EXPECT_EQ(RunPlan(parsed.plan, session, errors, false, output).status, ExitDone) << errors.str();
        EXPECT_FALSE(session.Port().ActiveHW());
        std::ifstream file(path, std::ios::binary);
        // Reads the whole file. If the file is short, bytes.at throws below instead of reading
        // past the end.
        const std::string bytes{std::istreambuf_iterator<char>(file), {}};
        const std::string header = "P4\n128 64\n";
        EXPECT_EQ(bytes.substr(0, header.size()), header);
        std::vector<std::string> rows(64, std::string(128, '.'));
        for (std::size_t y = 0; y < 64; ++y) {
            for (std::size_t x = 0; x < 128; ++x) {
                // A P4 row packs 128 pixels into 16 bytes, leftmost pixel in the top bit. For
                // example, x = 10 is byte y * 16 + 1, tested with the mask 0x80 >> 2 = 0x20.
                const auto byte = static_cast<unsigned char>(bytes.at(header.size() + y * 16 + x / 8));
                if (byte & (0x80 >> (x % 8))) {
                    rows[y][x] = '#';
                }
            }
        }
        return rows;
    }

    // Checks rows from up to but not including to.
    static bool AnyLit(const std::vector<std::string>& rows, std::size_t from, std::size_t to) {
        for (std::size_t y = from; y < to; ++y) {
            if (rows[y].find('#') != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // The process id keeps test processes that run side by side from writing to the same file.
    std::string path = ::testing::TempDir() + "wiring-session-" + std::to_string(::getpid()) + ".pbm";
    // Collects what every Run in one test prints, so a second Run adds to the text rather than
    // replacing it.
    std::ostringstream output;
};

// Initialize LCD ends with SetLCDXY(2,6), whose set page 6 (0xBE) loses bit 7 on the way and arrives
// as display off (0x3E).
TEST_F(WiringSession, TheFaultReachesTheVirtualModule) {
    // Rows 0 to 64 cover the whole screen. A correct wiring lights something, while d7-low leaves
    // every pixel dark.
    EXPECT_TRUE(AnyLit(Run({"--wiring-fault", "none", "init"}), 0, 64));
    EXPECT_FALSE(AnyLit(Run({"--wiring-fault", "d7-low", "init"}), 0, 64));
}

// The check's last picture: TOP moved to the middle by an instruction to both halves at once, which
// swapped selects pass on to both and active-low selects to neither.
TEST_F(WiringSession, TheWiringCheckTellsSwappedFromActiveLowSelects) {
    // Rows 32-39 are page 4. With swapped selects the top half stays dark and page 4 is lit, while
    // active-low selects leave TOP on page 0 only.
    const std::vector<std::string> swapped =
        Run({"--wiring-fault", "cs-swapped", "wiring-check", "--step-ms", "0"});
    EXPECT_FALSE(AnyLit(swapped, 0, 32));
    EXPECT_TRUE(AnyLit(swapped, 32, 40));
    const std::vector<std::string> activeLow =
        Run({"--wiring-fault", "cs-active-low", "wiring-check", "--step-ms", "0"});
    EXPECT_TRUE(AnyLit(activeLow, 0, 8));
    EXPECT_FALSE(AnyLit(activeLow, 8, 64));
}

// If the second heading is missing, find gives npos, and second < third then fails. A missing
// third heading is caught by the last check.
TEST_F(WiringSession, TheWiringCheckSaysWhatEachStepShows) {
    Run({"wiring-check", "--step-ms", "0"});
    const std::string said = output.str();
    const std::size_t first = said.find("Step 1 of 3, Halves: LEFT at the top of the left half");
    const std::size_t second = said.find("Step 2 of 3, Data lines: ");
    const std::size_t third = said.find("Step 3 of 3, Both halves at once: ");
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_NE(third, std::string::npos);
}

}  // namespace
}  // namespace lcd::cli
