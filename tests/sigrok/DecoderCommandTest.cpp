// SPDX-License-Identifier: GPL-3.0-or-later
// The trace the program saves of each command, read three ways: by the virtual module that made it, by
// the ks0108 decoder run by Debian's sigrok-cli, and by lcdctl replay, from the trace itself and from the
// sigrok session sigrok-cli converts it into. The decoder must name every transaction the virtual module
// latched, in order, put every data byte where the module stored it, and warn about exactly the
// write-cycle times the module's own checks found too short; the replays must latch the same
// transactions and find the same times too short.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "BusTransactions.h"
#include "LcdctlReplay.h"
#include "ScratchDirectory.h"
#include "SigrokCli.h"
#include "SteppingCounter.h"
#include "bus/DelaySource.h"
#include "bus/DisplayBus.h"
#include "bus/PinFanOut.h"
#include "bus/PinLevels.h"
#include "bus/StopSignal.h"
#include "commands/Commands.h"
#include "commands/WiringCheck.h"
#include "module/BusRecorder.h"
#include "module/ModuleModel.h"
#include "module/TimingChecks.h"
#include "picture/BitmapFiles.h"
#include "picture/BitmapImport.h"
#include "replay/Transactions.h"

namespace lcd::testing {
namespace {

// A data byte as the decoder placed it.
struct PlacedByte {
    std::size_t controller;  // 0 left, 1 right
    std::size_t address;     // page * 64 + Y
    std::uint8_t byte;
};

struct Decoded {
    std::vector<Transaction> transactions;
    std::vector<PlacedByte> bytes;
    std::vector<std::string> notUnderstood;
};

// The instruction byte an annotation names, from the datasheet's instruction set.
std::uint8_t InstructionByte(const std::smatch& m) {
    const std::string what = m[2];
    if (what == "Display on") {
        return 0x3F;
    }
    if (what == "Display off") {
        return 0x3E;
    }
    if (m[3].matched) {
        return static_cast<std::uint8_t>(0x40 | std::stoi(m[3]));
    }
    if (m[4].matched) {
        return static_cast<std::uint8_t>(0xB8 | std::stoi(m[4]));
    }
    if (m[5].matched) {
        return static_cast<std::uint8_t>(0xC0 | std::stoi(m[5]));
    }
    return static_cast<std::uint8_t>(std::stoi(m[6], nullptr, 16));
}

// Reads the annotations back into transactions, one per annotation: "left: page 3 Y 12 = 0x7F", a byte
// both controllers took at one address "both: page 3 Y 12 = 0x7F", or at two "left: page 3 Y 12, right:
// page 3 Y 40 = 0x7F"; an instruction "left: Set Y 12".
Decoded ReadBack(const std::vector<Annotation>& annotations) {
    static const std::string place = R"(page ([0-7]) Y ([0-9]|[1-5][0-9]|6[0-3]))";
    static const std::regex data("^(left|right|both): " + place + " = 0x([0-9A-F]{2})$");
    static const std::regex twoPlaces("^left: " + place + ", right: " + place + " = 0x([0-9A-F]{2})$");
    static const std::regex instruction(
        R"(^(left|right|both): (Display on|Display off|Set Y ([0-9]+)|Set page ([0-7])|Start line ([0-9]+)|)"
        R"(Unknown 0x([0-9A-F]{2}))$)");
    Decoded decoded;
    std::smatch m;
    const auto at = [&m](int page, int y) {
        return static_cast<std::size_t>(std::stoi(m[page]) * 64 + std::stoi(m[y]));
    };
    for (const Annotation& annotation : annotations) {
        if (std::regex_match(annotation.text, m, data)) {
            const auto byte = static_cast<std::uint8_t>(std::stoi(m[4], nullptr, 16));
            const bool left = m[1] != "right";
            const bool right = m[1] != "left";
            for (const auto& [taken, controller] : {std::pair{left, 0u}, std::pair{right, 1u}}) {
                if (taken) {
                    decoded.bytes.push_back({controller, at(2, 3), byte});
                }
            }
            decoded.transactions.push_back({left, right, true, byte});
        } else if (std::regex_match(annotation.text, m, twoPlaces)) {
            const auto byte = static_cast<std::uint8_t>(std::stoi(m[5], nullptr, 16));
            decoded.bytes.push_back({0, at(1, 2), byte});
            decoded.bytes.push_back({1, at(3, 4), byte});
            decoded.transactions.push_back({true, true, true, byte});
        } else if (std::regex_match(annotation.text, m, instruction)) {
            decoded.transactions.push_back({m[1] != "right", m[1] != "left", false, InstructionByte(m)});
        } else {
            decoded.notUnderstood.push_back(annotation.text);
        }
    }
    return decoded;
}

// Names the first difference instead of printing two lists of thousands.
::testing::AssertionResult SameTransactions(const std::vector<Transaction>& decoded,
                                            const std::vector<Transaction>& latched) {
    for (std::size_t i = 0; i < std::min(decoded.size(), latched.size()); ++i) {
        if (!(decoded[i] == latched[i])) {
            return ::testing::AssertionFailure()
                   << "transaction " << i << ": decoded " << FormatTransaction(decoded[i]) << ", latched "
                   << FormatTransaction(latched[i]);
        }
    }
    if (decoded.size() != latched.size()) {
        return ::testing::AssertionFailure()
               << decoded.size() << " transactions decoded, " << latched.size() << " latched";
    }
    return ::testing::AssertionSuccess() << latched.size() << " transactions";
}

// The warnings of one rule: how many, the shortest time and the minimum they name.
struct RuleWarnings {
    std::uint64_t count = 0;
    long shortestNs = 0;
    long minimumNs = 0;
};

// Takes the warnings ("E high 250 ns < 450 ns") out of the annotations, counted by rule name.
std::map<std::string, RuleWarnings> TakeWarnings(std::vector<Annotation>& annotations) {
    static const std::regex warning(R"(^(.+) ([0-9]+) ns < ([0-9]+) ns$)");
    std::map<std::string, RuleWarnings> warnings;
    std::vector<Annotation> rest;
    std::smatch m;
    for (const Annotation& annotation : annotations) {
        if (!std::regex_match(annotation.text, m, warning)) {
            rest.push_back(annotation);
            continue;
        }
        RuleWarnings& rule = warnings[m[1]];
        const long measured = std::stol(m[2]);
        rule.shortestNs = rule.count == 0 ? measured : std::min(rule.shortestNs, measured);
        rule.minimumNs = std::stol(m[3]);
        ++rule.count;
    }
    annotations = rest;
    return warnings;
}

struct CommandCase {
    const char* name;
    std::function<void(DisplayBus&, const ScratchDirectory&)> run;
    // Hand-worked annotation texts: at the start, at chosen places, at the end.
    std::vector<std::string> first;
    std::map<std::size_t, std::string> at;
    std::vector<std::string> last;
};

// A 128 x 64 bitmap whose top image row (the last one in the file) is lit over its left 8 columns.
// A white picture but for the top row's first eight pixels, as Show BMP's file bytes.
BMPFileBuffer HandMadeBitmap() {
    const std::vector<std::uint8_t> file = MonochromeFile(0xFF, {{FullFileSize - 16, 0x00}});
    BMPFileBuffer bytes{};
    std::copy(file.begin(), file.end(), bytes.begin());
    return bytes;
}

const CommandCase CommandCases[] = {
    {"InitializeLCD",
     [](DisplayBus& bus, const ScratchDirectory&) { InitLCD(bus); },
     // Display on, then the clear: start line 0, page 0 and column 0 (the right half parked at its
     // column 0), each to the left controller and then the right one; the first page's 64 left bytes
     // and then the right ones.
     {"left: Display on", "right: Display on", "left: Start line 0", "right: Start line 0",
      "left: Set page 0", "right: Set page 0", "left: Set Y 0", "right: Set Y 0", "left: page 0 Y 0 = 0x00",
      "left: page 0 Y 1 = 0x00"},
     {{8 + 63, "left: page 0 Y 63 = 0x00"}, {8 + 64, "right: page 0 Y 0 = 0x00"}},
     {}},
    {"ClearDisplay",
     [](DisplayBus& bus, const ScratchDirectory&) { ClearDisplay(bus); },
     {"left: Start line 0", "right: Start line 0", "left: Set page 0", "right: Set page 0"},
     {},
     // The last page's last byte, in the right half.
     {"right: page 7 Y 63 = 0x00"}},
    {"WriteTextSmall",
     [](DisplayBus& bus, const ScratchDirectory&) {
         WriteText(bus, {"Small 5x7", "", "line 3"}, true);
     },
     {"left: Start line 0", "right: Start line 0"},
     {},
     {}},
    {"WriteTextLarge",
     [](DisplayBus& bus, const ScratchDirectory&) {
         WriteText(bus,
                   {"Large",
                    "8x8 \xC2\xB0"
                    "C"},
                   false);
     },
     {"left: Start line 0", "right: Start line 0"},
     {},
     {}},
    {"DrawPicture",
     [](DisplayBus& bus, const ScratchDirectory&) { DrawPicture(bus); },
     {"left: Set page 0", "right: Set page 0", "left: Set Y 0", "right: Set Y 0"},
     {},
     {}},
    {"ShowBMP",
     [](DisplayBus& bus, const ScratchDirectory&) {
         BitmapImport bitmap;
         ShowBMPOnDisplay(bus, bitmap, HandMadeBitmap(), FullFileSize);
     },
     // Black pixels are lit: the top row's left 8 columns are the only lit dots, bit 0 of page 0.
     {"left: Set page 0", "right: Set page 0", "left: Set Y 0", "right: Set Y 0", "left: page 0 Y 0 = 0x01"},
     {{4 + 7, "left: page 0 Y 7 = 0x01"}, {4 + 8, "left: page 0 Y 8 = 0x00"}},
     {"right: page 7 Y 63 = 0x00"}},
    {"Test",
     [](DisplayBus& bus, const ScratchDirectory&) {
         StopSignal stop;
         TestProgress progress;
         RunTest(bus, stop, progress, std::chrono::milliseconds{0});
     },
     // A blank at column 0 of page 0 first; at the very end the # of the last step would stand at column
     // 131, past the right edge: only its address goes out (the left half parked at 63, the right at 3).
     {"left: Set Y 0", "right: Set Y 0", "left: Set page 0", "right: Set page 0"},
     {},
     {"left: Set Y 63", "right: Set Y 3", "left: Set page 7", "right: Set page 7"}},
    {"WiringCheck",
     [](DisplayBus& bus, const ScratchDirectory&) { RunWiringCheck(bus, [](std::size_t) {}); },
     // 0x3F bent by swapping D0 with D6 (0x7E), D0 with D7 (0xBE), D1 with D6 (0x7D), ...
     {"left: Set Y 62", "right: Set Y 62", "left: Set page 6", "right: Set page 6", "left: Set Y 61",
      "right: Set Y 61", "left: Set page 5", "right: Set page 5"},
     // D5 swapped with D7: 0x9F, no instruction.
     {{22, "left: Unknown 0x9F"}},
     // TOP moved to the middle by one instruction to both controllers.
     {"both: Start line 32"}},
};

// A display bus with no delay on a port that was never opened, on a machine that has none. Its counter
// moves on 4 ns a read, so the writes come at most 8 ns apart whatever the machine's speed: E high (one
// write apart), the setup times (two), E low (three or four), the E cycle (four or five) and the holds (one)
// all come out shorter than the controller's minimums.
struct CommandBus {
    PinFanOut pins;
    FixedDelayText delay{"0"};
    StopSignal stop;
    SteppingCounter counter{4};
    DisplayBus bus{pins, delay, stop, counter};
};

class Ks0108OnCommandTrace : public ::testing::TestWithParam<CommandCase> {
  protected:
    void SetUp() override { ASSERT_TRUE(SigrokCliInstalled()); }
    ScratchDirectory scratch;
};

TEST_P(Ks0108OnCommandTrace, NamesEveryTransactionTheModuleLatchedAndWhereEachByteLanded) {
    const CommandCase& command = GetParam();
    CommandBus bus;
    BusRecorder recorder;
    ModuleModel model;
    LatchedTransactions latched;
    bus.pins.Attach(recorder);
    bus.pins.Attach(model);
    bus.pins.Attach(latched);
    command.run(bus.bus, scratch);
    const std::string trace = scratch.Path("trace.vcd");
    recorder.SaveVcd(trace);

    const std::string output =
        RunSigrokCli("-i '" + trace + "' -I vcd --protocol-decoder-samplenum -P ks0108");
    std::vector<Annotation> annotations = Ks0108Annotations(output);
    const std::map<std::string, RuleWarnings> warnings = TakeWarnings(annotations);
    const Decoded decoded = ReadBack(annotations);
    ASSERT_EQ(decoded.notUnderstood, std::vector<std::string>{}) << output.substr(0, 2000);
    ASSERT_FALSE(latched.Transactions().empty());
    EXPECT_TRUE(SameTransactions(decoded.transactions, latched.Transactions()));

    // Every byte where the module stored it: the last byte the decoder placed at an address is the one
    // the module's RAM holds there.
    std::array<std::map<std::size_t, std::uint8_t>, 2> placed;
    for (const PlacedByte& byte : decoded.bytes) {
        placed[byte.controller][byte.address] = byte.byte;
    }
    const ModuleSnapshot snapshot = model.Snapshot();
    for (std::size_t controller = 0; controller < 2; ++controller) {
        for (const auto& [address, byte] : placed[controller]) {
            ASSERT_EQ(snapshot.controllers[controller].ram[address], byte)
                << (controller == 0 ? "left" : "right") << " page " << address / 64 << " Y " << address % 64;
        }
    }

    // The module's own timing checks saw the same trace, in which every rule breaks: each rule is warned
    // about as often, with the same shortest time and minimum.
    std::size_t rulesBroken = 0;
    for (const TimingRuleResult& rule : snapshot.timing.rules) {
        const auto found = warnings.find(rule.name);
        if (rule.count == 0) {
            EXPECT_EQ(found, warnings.end()) << rule.name << " never broken, yet warned about";
            continue;
        }
        ++rulesBroken;
        ASSERT_NE(found, warnings.end())
            << rule.name << " broken " << rule.count << " times, never warned about";
        EXPECT_EQ(found->second.count, rule.count) << rule.name;
        EXPECT_EQ(found->second.shortestNs, rule.worstNs) << rule.name;
        EXPECT_EQ(found->second.minimumNs, rule.limitNs) << rule.name;
    }
    EXPECT_EQ(rulesBroken, TimingRuleCount);
    EXPECT_EQ(warnings.size(), rulesBroken) << "a warning names no rule of the module's";

    // lcdctl replay, of the trace and of the same trace as a sigrok session.
    const std::string session = scratch.Path("trace.sr");
    RunSigrokCli("-i '" + trace + "' -I vcd -O srzip -o '" + session + "'");
    for (const std::string& capture : {trace, session}) {
        SCOPED_TRACE(capture);
        const LcdctlReplayResult replay = RunLcdctlReplay({"replay", capture});
        ASSERT_EQ(replay.status, 0) << replay.err;
        EXPECT_TRUE(SameTransactions(replay.transactions, latched.Transactions()));
        for (std::size_t i = 0; i < TimingRuleCount; ++i) {
            const TimingRuleResult& expected = snapshot.timing.rules[i];
            EXPECT_EQ(replay.timing.rules[i].count, expected.count) << expected.name;
            EXPECT_EQ(replay.timing.rules[i].worstNs, expected.worstNs) << expected.name;
        }
        EXPECT_NE(replay.out.find("Timing: data setup before E fell lasted " +
                                  std::to_string(snapshot.timing[TimingRule::DataSetup].worstNs) + " ns"),
                  std::string::npos)
            << replay.out;
    }

    const std::vector<std::string> texts = Texts(annotations);
    ASSERT_GE(texts.size(), command.first.size() + command.last.size());
    EXPECT_EQ(
        std::vector<std::string>(texts.begin(), texts.begin() + static_cast<long>(command.first.size())),
        command.first);
    EXPECT_EQ(std::vector<std::string>(texts.end() - static_cast<long>(command.last.size()), texts.end()),
              command.last);
    for (const auto& [index, text] : command.at) {
        ASSERT_LT(index, texts.size());
        EXPECT_EQ(texts[index], text) << "annotation " << index;
    }
}

INSTANTIATE_TEST_SUITE_P(EachCommand, Ks0108OnCommandTrace, ::testing::ValuesIn(CommandCases),
                         [](const ::testing::TestParamInfo<CommandCase>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace lcd::testing
