// SPDX-License-Identifier: GPL-3.0-or-later
// The stock parallel decoder of sigrok (PulseView's), clocked by E on its falling edge, reads from a
// saved trace the bytes and the D/I and select levels that the module takes.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ModuleDriver.h"
#include "OutsideProgram.h"
#include "ScratchDirectory.h"
#include "SigrokCli.h"
#include "module/BusRecorder.h"

namespace lcd::testing {
namespace {

// What the module takes at one falling edge of E.
struct Latched {
    int byte;
    int di;
    int cs1;
    int cs2;
    friend bool operator==(const Latched&, const Latched&) = default;
};

std::ostream& operator<<(std::ostream& out, const Latched& l) {
    return out << "byte " << l.byte << " DI " << l.di << " CS1 " << l.cs1 << " CS2 " << l.cs2;
}

// Instructions and data to each controller, both and neither, and bytes whose bits tell D0 from D7.
void SendTransactions(ModuleDriver& driver) {
    driver.Instruction(0x3F, Left);
    driver.Instruction(0xBA, Right);
    driver.DataByte(0xA5, Left);
    driver.DataByte(0x01, Right);
    driver.DataByte(0x80, Both);
    driver.Instruction(0xC5, Both);
    driver.DataByte(0xFF, Neither);
    driver.DataByte(0x00, Left);
    driver.Instruction(0x47, Neither);
}

// The same, as the levels at each falling edge, written out from the pin wiring by hand: DI is high for
// data, CS1 high selects the left controller and CS2 high the right one.
const std::vector<Latched> Expected = {
    {0x3F, 0, 1, 0}, {0xBA, 0, 0, 1}, {0xA5, 1, 1, 0}, {0x01, 1, 0, 1}, {0x80, 1, 1, 1},
    {0xC5, 0, 1, 1}, {0xFF, 1, 0, 0}, {0x00, 1, 1, 0}, {0x47, 0, 0, 0},
};

// Words of each decoder instance by the sample at which the word was latched, from lines such as
// "3000-8000 parallel-1: 3f".
std::map<std::string, std::map<long, int>> ReadWords(const std::string& output) {
    std::map<std::string, std::map<long, int>> words;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        long start = 0;
        long end = 0;
        char instance[32] = {};
        unsigned value = 0;
        if (std::sscanf(line.c_str(), "%ld-%ld %31[^:]: %x", &start, &end, instance, &value) == 4) {
            words[instance][start] = static_cast<int>(value);
        }
    }
    return words;
}

class SigrokTrace : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(SigrokCliInstalled()); }
    ScratchDirectory scratch;
};

TEST_F(SigrokTrace, ParallelDecoderOnTheFallingEdgeOfEReadsEveryTransactionButTheLast) {
    BusRecorder recorder;
    ModuleDriver driver(recorder);
    driver.now = 1'000'000;
    SendTransactions(driver);
    const std::string trace = scratch.Path("trace.vcd");
    recorder.SaveVcd(trace);

    // One decoder for the data lines, one for DI, CS1 and CS2: the parallel decoder takes eight lines.
    const std::string decoded =
        RunSigrokCli("-i '" + trace +
                     "' -I vcd --protocol-decoder-samplenum"
                     " -P parallel:clk=E:d0=D0:d1=D1:d2=D2:d3=D3:d4=D4:d5=D5:d6=D6:d7=D7:clock_edge=falling"
                     " -P parallel:clk=E:d0=DI:d1=CS1:d2=CS2:clock_edge=falling");

    const auto words = ReadWords(decoded);
    ASSERT_EQ(words.size(), 2u) << decoded;
    const std::map<long, int>& bytes = words.at("parallel-1");
    const std::map<long, int>& control = words.at("parallel-2");
    // The parallel decoder puts out each word only when the next clock edge comes, so however whole the
    // trace, the last falling edge shows no word there (the ks0108 decoder's tests check the last one).
    ASSERT_EQ(bytes.size(), Expected.size() - 1) << decoded;
    ASSERT_EQ(control.size(), Expected.size() - 1) << decoded;
    std::vector<Latched> seen;
    for (const auto& [sample, byte] : bytes) {
        ASSERT_EQ(control.count(sample), 1u) << "no DI/CS word latched at sample " << sample;
        const int pins = control.at(sample);
        seen.push_back({byte, pins & 1, (pins >> 1) & 1, (pins >> 2) & 1});
    }
    EXPECT_EQ(seen, std::vector<Latched>(Expected.begin(), Expected.end() - 1));
}

}  // namespace
}  // namespace lcd::testing
