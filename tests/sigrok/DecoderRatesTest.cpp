// SPDX-License-Identifier: GPL-3.0-or-later
// The ks0108 decoder on the hold-time captures of tests/data/captures (see make_hold_captures.py there):
// three writes that keep every limit, the lines changing 20 ns after each fall of E, read at 1 GHz and at
// the rates logic analysers use, where that change shows in the very sample in which E falls; and the
// same writes with a real 5 ns hold. Every rate gives the same transactions; the verdict is the one each
// rate can give. And what the decoder offers a decoder stacked on it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ScratchDirectory.h"
#include "SigrokCli.h"

namespace lcd::testing {
namespace {

const std::string Captures = LCD_CAPTURE_FIXTURES;
const std::string AllRows =
    "instructions:data:e-high:e-low:e-cycle:address-setup:data-setup:data-hold:address-hold:notes";

// Set Y 0, Set page 0 and 0xFF, all to the left controller, as the fixtures' table lays them out.
const std::vector<std::string> ThreeWrites = {"left: Set Y 0", "left: Set page 0", "left: page 0 Y 0 = 0xFF"};

struct RateCase {
    const char* name;
    const char* capture;
    const char* input;  // sigrok-cli's -I, "" to tell by the content
    std::vector<std::string> verdict;
};

// After the first fall only the byte changes (one instruction to the next); after the second and third
// D/I and then the select change too.
const std::vector<std::string> FiveNsHolds = {
    "data hold after E fell 5 ns < 10 ns", "data hold after E fell 5 ns < 10 ns",
    "D/I and select hold after E fell 5 ns < 10 ns", "data hold after E fell 5 ns < 10 ns",
    "D/I and select hold after E fell 5 ns < 10 ns"};

const RateCase RateCases[] = {
    {"Hold20nsAt1GHz", "hold-20ns.vcd", "vcd", {}},
    {"Hold20nsAt25MHz",
     "hold-20ns.vcd",
     "vcd:downsample=40",
     {"hold times not checked: 40 ns samples are longer than the 10 ns limit"}},
    {"Hold20nsAt24MHz",
     "hold-20ns-24MHz.sr",
     "",
     {"hold times not checked: 41.7 ns samples are longer than the 10 ns limit"}},
    {"Hold5nsAt1GHz", "hold-5ns.vcd", "vcd", FiveNsHolds},
    {"Hold5nsAt25MHz",
     "hold-5ns.vcd",
     "vcd:downsample=40",
     {"hold times not checked: 40 ns samples are longer than the 10 ns limit"}},
};

void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.name;
}

class Ks0108AtAnalyserRates : public ::testing::TestWithParam<RateCase> {
  protected:
    void SetUp() override { ASSERT_TRUE(SigrokCliInstalled()); }
};

TEST_P(Ks0108AtAnalyserRates, LatchesTheSameWritesAndGivesTheVerdictTheRateAllows) {
    const RateCase& c = GetParam();
    const std::string input = std::string(c.input).empty() ? "" : std::string(" -I ") + c.input;
    const std::string output = RunSigrokCli("-i '" + Captures + "/" + c.capture + "'" + input +
                                            " --protocol-decoder-samplenum -P ks0108 -A ks0108=" + AllRows);
    std::vector<std::string> transactions;
    std::vector<std::string> verdict;
    for (const std::string& text : Texts(Ks0108Annotations(output))) {
        (text.starts_with("left: ") ? transactions : verdict).push_back(text);
    }
    EXPECT_EQ(transactions, ThreeWrites) << output;
    EXPECT_EQ(verdict, c.verdict) << output;
}

INSTANTIATE_TEST_SUITE_P(HoldCaptures, Ks0108AtAnalyserRates, ::testing::ValuesIn(RateCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A decoder stacked on ks0108 that shows each packet it is offered, as Python writes it.
const char* const ProbeDecoder = R"(import sigrokdecode as srd
class Decoder(srd.Decoder):
    api_version = 3
    id = 'ks0108probe'
    name = 'probe'
    longname = 'probe'
    desc = 'Shows the packets of ks0108.'
    license = 'gplv3+'
    inputs = ['ks0108']
    outputs = []
    tags = ['Display']
    annotations = (('packet', 'Packet'),)
    def reset(self):
        pass
    def start(self):
        self.out_ann = self.register(srd.OUTPUT_ANN)
    def decode(self, ss, es, data):
        self.put(ss, es, self.out_ann, [0, [repr(data)]])
)";

TEST(Ks0108Stacked, OffersEachTransactionOverItsWriteCycle) {
    ASSERT_TRUE(SigrokCliInstalled());
    ScratchDirectory decoders;
    std::filesystem::create_directory_symlink(std::string(LCD_SIGROK_DECODERS) + "/ks0108",
                                              decoders.Path("ks0108"));
    std::filesystem::create_directory(decoders.Path("ks0108probe"));
    const auto write = [&](const std::string& name, const std::string& text) {
        decoders.Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    };
    write("ks0108probe/__init__.py", "from .pd import Decoder\n");
    write("ks0108probe/pd.py", ProbeDecoder);

    const std::string output = RunSigrokCli("-i '" + Captures +
                                                "/hold-20ns.vcd' -I vcd --protocol-decoder-"
                                                "samplenum -P ks0108,ks0108probe",
                                            decoders.Root());
    const std::vector<Annotation> packets = DecoderAnnotations(output, "ks0108probe-1");
    // The first write from its first change at 990 ns, each next one from the fall of E before it.
    ASSERT_EQ(packets.size(), 3u) << output;
    EXPECT_EQ(packets[0].text, "['INSTRUCTION', [('left',), 64]]");
    EXPECT_EQ(packets[1].text, "['INSTRUCTION', [('left',), 184]]");
    EXPECT_EQ(packets[2].text, "['DATA', [('left',), 255, [(0, 0)]]]");
    const long expectedSpans[3][2] = {{990, 2010}, {2010, 3050}, {3050, 4090}};
    for (std::size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i].start, expectedSpans[i][0]) << i;
        EXPECT_EQ(packets[i].end, expectedSpans[i][1]) << i;
    }
}

}  // namespace
}  // namespace lcd::testing
