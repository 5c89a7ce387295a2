// SPDX-License-Identifier: GPL-3.0-or-later
// Reads of the virtual module: the status byte, display data with its dummy read, and what reaches the port
// side through the wiring.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ModuleDriver.h"
#include "module/ModuleModel.h"
#include "module/WiringLayer.h"

namespace lcd::testing {
namespace {

constexpr std::uint8_t E = PinLevels::E;
constexpr std::uint8_t DI = PinLevels::DI;
constexpr std::uint8_t CS1 = PinLevels::CS1;
constexpr std::uint8_t CS2 = PinLevels::CS2;
constexpr std::uint8_t RW = PinLevels::RW;

using Bytes = std::vector<std::optional<std::uint8_t>>;

// Feeds levels step by step, a microsecond apart unless told otherwise.
class Pins {
  public:
    explicit Pins(PinListener& listener) : listener_(listener) {}
    void Set(PinLevels levels, std::int64_t after = 1000) {
        now += after;
        listener_.PinsSet(levels, LineGroup::Both, now);
    }
    // A write as the bus makes it.
    void Write(std::uint8_t lines, std::uint8_t byte) {
        Set({byte, lines});
        Set({byte, static_cast<std::uint8_t>(lines | E)});
        Set({byte, lines});
    }
    // A read's three steps, with the byte the module drove while E was high.
    void Read(std::uint8_t lines, std::uint8_t driven) {
        const auto reading = static_cast<std::uint8_t>(lines | RW);
        Set({0x00, reading});
        Set({driven, static_cast<std::uint8_t>(reading | E)});
        Set({driven, reading});
    }
    std::int64_t now = 0;

  private:
    PinListener& listener_;
};

TEST(ModuleReads, TheStatusSaysOffOnAndBusyForTwelveMicrosecondsAfterAWrite) {
    ModuleModel module;
    Pins pins(module);
    const PinLevels statusLeft{0x00, CS1 | RW | E};
    EXPECT_EQ(module.Answers(statusLeft, 1), (Bytes{0x20})) << "powered up: off, not busy";
    pins.Write(CS1, 0x3F);  // E falls at 3 us
    pins.Set({0x00, CS1 | RW}, 11'999);
    EXPECT_EQ(module.Answers(statusLeft, 2), (Bytes{0x80, 0x80})) << "on, and busy 11.999 us after the write";
    pins.Set({0x00, CS1 | RW}, 1);
    EXPECT_EQ(module.Answers(statusLeft, 1), (Bytes{0x00})) << "on and ready 12 us after";
    EXPECT_EQ(module.Answers({0x00, CS2 | RW | E}, 1), (Bytes{0x20})) << "the right half never took a write";
}

TEST(ModuleReads, ADataReadGivesTheOutputRegisterThenTheRamFromItsAddressOn) {
    ModuleModel module;
    module.PowerUpAs(0x77, true);
    Pins pins(module);
    pins.Write(CS2, 0xBA);  // page 2
    pins.Write(CS2, 0x45);  // Y 5
    for (const std::uint8_t byte : {0x11, 0x22, 0x33}) {
        pins.Write(CS2 | DI, byte);
    }
    pins.Write(CS2, 0x45);
    pins.now += 20'000;
    const PinLevels readRight{0x00, CS2 | DI | RW | E};
    EXPECT_EQ(module.Answers(readRight, 4), (Bytes{0x77, 0x11, 0x22, 0x33}));
    pins.Read(CS2 | DI, 0x77);
    pins.Read(CS2 | DI, 0x11);
    const ModuleSnapshot after = module.Snapshot();
    EXPECT_EQ(after.controllers[1].y, 7) << "each read advances Y";
    EXPECT_EQ(after.controllers[1].ram[2 * 64 + 5], 0x11) << "a read writes nothing";
    EXPECT_EQ(after.latched.reads, 2u);
    EXPECT_EQ(after.latched.dataBytes, 3u);
    EXPECT_EQ(module.Answers(readRight, 2), (Bytes{0x22, 0x33}));
}

TEST(ModuleReads, NothingDrivesWithoutRWAndEHighAndASelect) {
    ModuleModel module;
    EXPECT_EQ(module.Answers({0x00, CS1 | E}, 1), (Bytes{std::nullopt})) << "R/W low: a write";
    EXPECT_EQ(module.Answers({0x00, CS1 | RW}, 1), (Bytes{std::nullopt})) << "E low";
    EXPECT_EQ(module.Answers({0x00, RW | E}, 1), (Bytes{std::nullopt})) << "no controller selected";
}

TEST(ModuleReads, BothControllersDriveAndALowWins) {
    ModuleModel module;
    Pins pins(module);
    pins.Write(CS1, 0x3F);
    pins.Set({0x00, CS1}, 20'000);
    EXPECT_EQ(module.Answers({0x00, CS1 | CS2 | RW | E}, 1), (Bytes{0x00}))
        << "left on (0x00), right off (0x20)";
}

TEST(ModuleReads, TheModulesOwnByteOnTheDataLinesHasNoSetupToKeep) {
    ModuleModel module;
    Pins pins(module);
    pins.Write(CS1, 0x3F);
    // The module drives its byte 400 ns after E rose, 100 ns before E falls: as the bus's byte in a write
    // that would break the data setup; in a read it breaks nothing.
    pins.Set({0x00, CS1 | RW}, 5000);
    pins.Set({0x00, CS1 | RW | E}, 5000);
    pins.Set({0xFF, CS1 | RW | E}, 400);
    pins.Set({0xFF, CS1 | RW}, 100);
    EXPECT_FALSE(module.Snapshot().timing.AnyViolation()) << module.Snapshot().timing.Verdict();
}

struct WiredRead {
    const char* name;
    WiringFault fault;
    std::uint8_t lines;     // the read's, as the port side drives them
    std::uint8_t expected;  // what the port side reads
};

class WiredReads : public ::testing::TestWithParam<WiredRead> {};

// A module whose left half is on and whose right half is off, both ready.
TEST_P(WiredReads, ComeBackThroughTheWires) {
    ModuleModel module;
    WiringLayer wiring(module, GetParam().fault);
    Pins pins(wiring);
    pins.Write(CS1, 0x3F);
    pins.Set({0x00, CS1}, 20'000);
    EXPECT_EQ(wiring.Answers({0x00, static_cast<std::uint8_t>(GetParam().lines | RW)}, 1),
              (std::vector<std::uint8_t>{GetParam().expected}));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WiredReads,
    ::testing::Values(WiredRead{"Correct", CorrectWiring, CS2, 0x20},
                      WiredRead{"NothingSelectedReadsThePullUps", CorrectWiring, 0, 0xFF},
                      WiredRead{"StuckLowPullsTheLineLow", {FaultKind::DataLow, 3, 0}, 0, 0xF7},
                      WiredRead{"StuckHigh", {FaultKind::DataHigh, 0, 0}, CS2, 0x21},
                      WiredRead{"SwappedLinesSwapBack", {FaultKind::DataSwapped, 5, 6}, CS2, 0x40},
                      WiredRead{"AnOpenSelectNeverAnswers", {FaultKind::Cs2Open, 0, 0}, CS2, 0xFF},
                      WiredRead{"TheLeftHalfOn", CorrectWiring, CS1, 0x00},
                      WiredRead{"AnOpenENeverAnswers", {FaultKind::EOpen, 0, 0}, CS1, 0xFF}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lcd::testing
