// SPDX-License-Identifier: GPL-3.0-or-later
// The ks0108 decoder on small traces written by hand, run by Debian's sigrok-cli: what each bus cycle
// decodes to, and which write-cycle time each hand-made trace breaks; and lcdctl replay on the same
// traces, which must latch the same cycles and report the same broken time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "HandTrace.h"
#include "LcdctlReplay.h"
#include "ScratchDirectory.h"
#include "SigrokCli.h"

namespace lcd::testing {
namespace {

// Every kind of instruction, data to one and to both controllers, an edge that selects neither, and Y
// wrapping 63 -> 0; the two controllers' addresses differ.
std::vector<Cycle> EveryKindOfCycle() {
    const bool instruction = false;
    const bool data = true;
    int k = 0;
    return {
        Relaxed(k++, true, true, instruction, 0xBB),   // set page 3, both
        Relaxed(k++, true, false, instruction, 0x40),  // set Y 0, left
        Relaxed(k++, false, true, instruction, 0x7F),  // set Y 63, right
        Relaxed(k++, true, true, data, 0x81),
        Relaxed(k++, false, true, data, 0x18),          // right Y wraps to 0
        Relaxed(k++, false, false, instruction, 0x3F),  // selects neither: nothing happens
        Relaxed(k++, true, false, data, 0x7F),
        Relaxed(k++, true, false, instruction, 0x12),  // no instruction
        Relaxed(k++, false, true, instruction, 0x3E),
        Relaxed(k++, true, false, instruction, 0x3F),
        Relaxed(k++, true, false, instruction, 0xC5),
        Relaxed(k++, true, true, instruction, 0x80),  // no instruction either, to both
        Relaxed(k++, false, true, data, 0x00),
    };
}

// Worked out by hand from the datasheet's instruction set.
const std::vector<std::string> EveryKindOfCycleDecoded = {
    "both: Set page 3",         "left: Set Y 0",
    "right: Set Y 63",          "left: page 3 Y 0, right: page 3 Y 63 = 0x81",
    "right: page 3 Y 0 = 0x18", "left: page 3 Y 1 = 0x7F",
    "left: Unknown 0x12",       "right: Display off",
    "left: Display on",         "left: Start line 5",
    "both: Unknown 0x80",       "right: page 3 Y 1 = 0x00",
};

// Every row of warnings, one a rule, and the notes.
const std::string WarningRows = "e-high:e-low:e-cycle:address-setup:data-setup:data-hold:address-hold";
const std::string WarningAndNoteRows = WarningRows + ":notes";

// The transactions the cycles make, read off the table by hand: those that select a controller.
std::vector<Transaction> TransactionsOf(const std::vector<Cycle>& cycles) {
    std::vector<Transaction> transactions;
    for (const Cycle& cycle : cycles) {
        if (cycle.left || cycle.right) {
            transactions.push_back({cycle.left, cycle.right, cycle.data, cycle.byte});
        }
    }
    return transactions;
}

HandTrace TraceOf(Selects selects, const std::vector<Cycle>& cycles) {
    HandTrace trace(selects);
    for (const Cycle& cycle : cycles) {
        trace.Add(cycle);
    }
    return trace;
}

class Ks0108Decoder : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(SigrokCliInstalled()); }

    std::string Save(const std::string& name, const std::string& text) {
        return scratch.Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    // The annotations of the rows named, e.g. "instructions:data".
    std::vector<Annotation> DecodeVcd(const std::string& vcd, const std::string& rows,
                                      const std::string& options = "") {
        const std::string path = Save("trace.vcd", vcd);
        const std::string output =
            RunSigrokCli("-i '" + path + "' -I vcd --protocol-decoder-samplenum -P ks0108" + options +
                         " -A ks0108=" + rows);
        return Ks0108Annotations(output);
    }

    ScratchDirectory scratch;
};

TEST_F(Ks0108Decoder, NamesWhatEachControllerTakesAndWhereEachByteLands) {
    const std::vector<Annotation> decoded =
        DecodeVcd(TraceOf(Selects::ActiveHigh, EveryKindOfCycle()).Vcd(), "instructions:data");
    EXPECT_EQ(Texts(decoded), EveryKindOfCycleDecoded);
    ASSERT_GE(decoded.size(), 2u);
    // Each annotation spans its whole write cycle, to the fall of E: the first from its first change
    // (1000 ns, the selects and D/I), the next from the fall before it (2000 ns): its own first change
    // came 1000 ns later, no longer than the first cycle took.
    EXPECT_EQ(decoded[0].start, 1000);
    EXPECT_EQ(decoded[0].end, 2000);
    EXPECT_EQ(decoded[1].start, 2000);
    EXPECT_EQ(decoded[1].end, 4000);
    EXPECT_TRUE(
        DecodeVcd(TraceOf(Selects::ActiveHigh, EveryKindOfCycle()).Vcd(), WarningAndNoteRows).empty());

    const LcdctlReplayResult replay = RunLcdctlReplay({"replay", scratch.Path("trace.vcd")});
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.transactions, TransactionsOf(EveryKindOfCycle()));
}

// Reads with the rw channel, written out by hand: Set Y 12 and Set page 3 to the left half, its status, a
// dummy read and a read of display data (the controller's byte on D0-D7 some time after E rose, the
// dummy's only 100 ns before E falls), then a data write, which lands two columns on.
const char* const ReadsVcd = R"($timescale 1 ns $end
$scope module lcd $end
$var wire 1 a D0 $end
$var wire 1 b D1 $end
$var wire 1 c D2 $end
$var wire 1 d D3 $end
$var wire 1 e D4 $end
$var wire 1 f D5 $end
$var wire 1 g D6 $end
$var wire 1 h D7 $end
$var wire 1 i E $end
$var wire 1 j DI $end
$var wire 1 k CS1 $end
$var wire 1 l CS2 $end
$var wire 1 m RW $end
$upscope $end
$enddefinitions $end
#0
$dumpvars
0a
0b
0c
0d
0e
0f
0g
0h
0i
0j
1k
0l
0m
$end
#1000
0a
0b
1c
1d
0e
0f
1g
0h
#1500
1i
#2000
0i
#3000
1a
1b
0c
1d
1e
1f
0g
1h
#3500
1i
#4000
0i
#5000
1m
#5500
1i
#5600
0a
0b
0d
#6000
0i
#7000
1j
#7500
1i
#7900
0a
1b
0c
0d
1e
0f
0g
0h
#8000
0i
#9500
1i
#9600
1a
1b
1c
1d
1e
1f
1g
0h
#10000
0i
#11000
0m
1a
0b
1c
0d
1e
0f
1g
0h
#11500
1i
#12000
0i
#13000
)";

TEST_F(Ks0108Decoder, ShowsTheStatusAndTheDataReadWithWhereEachByteCameFrom) {
    EXPECT_EQ(Texts(DecodeVcd(ReadsVcd, "instructions:data:reads")),
              (std::vector<std::string>{"left: Set Y 12", "left: Set page 3", "left: status busy off reset",
                                        "left: dummy read = 0x12", "left: read page 3 Y 12 = 0x7F",
                                        "left: page 3 Y 14 = 0x55"}));
    EXPECT_TRUE(DecodeVcd(ReadsVcd, WarningAndNoteRows).empty()) << "the controller's own byte has no setup";
}

TEST_F(Ks0108Decoder, ActiveLowSelectsWithTheirOptionDecodeAsActiveHighOnes) {
    const std::vector<Annotation> decoded = DecodeVcd(TraceOf(Selects::ActiveLow, EveryKindOfCycle()).Vcd(),
                                                      "instructions:data", ":cs=active-low");
    EXPECT_EQ(Texts(decoded), EveryKindOfCycleDecoded);

    // The replay hears the wires as they are; the module behind --cs active-low takes them inverted.
    const LcdctlReplayResult replay =
        RunLcdctlReplay({"replay", scratch.Path("trace.vcd"), "--cs", "active-low", "--strict"});
    EXPECT_EQ(replay.status, 4) << "0x12 and 0x80 are no instructions";
    EXPECT_EQ(replay.err, "lcdctl: --strict: 2 unknown instructions latched\n");
    // Counted by hand from the table: on and off, page 3, Y 0 and 63, start line 5, 0x12 and 0x80, and
    // four data bytes.
    EXPECT_NE(replay.out.find("Latched: 2 display on/off, 1 set page, 2 set Y, 1 start line, 2 unknown "
                              "instructions, 4 data bytes\n"),
              std::string::npos)
        << replay.out;
}

// A logic analyser names its channels its own way: the decoder is told which is which by its channel
// options, lcdctl replay by its channel map.
TEST_F(Ks0108Decoder, ChannelsNamedOtherwiseAreMappedByBoth) {
    std::string vcd = TraceOf(Selects::ActiveHigh, EveryKindOfCycle()).Vcd();
    const char* const wires[] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "E", "DI", "CS1", "CS2"};
    std::string decoderChannels;
    std::string replayChannels;
    for (int i = 0; i < 12; ++i) {
        const std::string wire = wires[i];
        const std::string channel = "LA" + std::to_string(i);
        const std::size_t at = vcd.find(" " + wire + " $end");
        ASSERT_NE(at, std::string::npos) << wire;
        vcd.replace(at + 1, wire.size(), channel);
        std::string option = wire;
        std::transform(option.begin(), option.end(), option.begin(), [](char c) { return std::tolower(c); });
        decoderChannels += ":" + option + "=" + channel;
        replayChannels += (i == 0 ? "" : ",") + wire + "=" + channel;
    }
    EXPECT_EQ(Texts(DecodeVcd(vcd, "instructions:data", decoderChannels)), EveryKindOfCycleDecoded);
    const LcdctlReplayResult replay =
        RunLcdctlReplay({"replay", scratch.Path("trace.vcd"), "--channels", replayChannels});
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.transactions, TransactionsOf(EveryKindOfCycle()));
    EXPECT_NE(replay.out.find("E=LA8, DI=LA9, CS1=LA10, CS2=LA11"), std::string::npos) << replay.out;
}

TEST_F(Ks0108Decoder, WithoutSelectLinesEveryEdgeReachesOneControllerItCannotName) {
    const std::vector<Cycle> cycles = {
        Relaxed(0, true, false, false, 0x3F), Relaxed(1, true, false, false, 0xBA),
        Relaxed(2, true, false, false, 0x45), Relaxed(3, false, true, true, 0xA5),
        Relaxed(4, true, false, true, 0x5A),
    };
    const std::vector<std::string> expected = {
        "?: Display on", "?: Set page 2", "?: Set Y 5", "?: page 2 Y 5 = 0xA5", "?: page 2 Y 6 = 0x5A",
    };
    // sigrok-cli maps a decoder's channels by their order unless told otherwise, so they are named here.
    const std::string channels = ":d0=D0:d1=D1:d2=D2:d3=D3:d4=D4:d5=D5:d6=D6:d7=D7:e=E:di=DI";
    EXPECT_EQ(Texts(DecodeVcd(TraceOf(Selects::None, cycles).Vcd(), "instructions:data", channels)),
              expected);
}

// The controllers latch on the falling edge of E what the last sample in which E was still high shows:
// lines that change in the very sample in which E falls count for the next write. Whether they held
// long enough after E fell can be told only when a sample is no longer than the 10 ns hold.
struct SameSampleCase {
    const char* name;
    int downsample;
    std::vector<std::string> warningsAndNotes;
    long fromSample;
};

class Ks0108SameSample : public Ks0108Decoder, public ::testing::WithParamInterface<SameSampleCase> {};

TEST_P(Ks0108SameSample, LatchesTheLastSampleWithEHighAndJudgesTheHoldOnlyWhereItCan) {
    const SameSampleCase& c = GetParam();
    HandTrace trace(Selects::ActiveHigh);
    trace.Add(Relaxed(0, false, true, false, 0x40));  // right: set Y 0
    trace.Add(Relaxed(1, false, true, false, 0xB9));  // right: set page 1
    // E rises on an instruction to the left controller; as it falls, D/I, the selects and the byte
    // change to a data byte for the right one.
    trace.Add(Cycle{true, false, false, 0x3F, 5000, 5100, 5500, 6000});
    trace.Lines(6000, false, true, true, 0x55);
    const std::string options = " -I vcd:downsample=" + std::to_string(c.downsample);
    const std::string path = Save("trace.vcd", trace.Vcd());
    const std::string output =
        RunSigrokCli("-i '" + path + "'" + options + " --protocol-decoder-samplenum -P ks0108 -A ks0108=" +
                     "instructions:data:" + WarningAndNoteRows);
    const std::vector<Annotation> annotations = Ks0108Annotations(output);
    ASSERT_EQ(annotations.size(), 3 + c.warningsAndNotes.size()) << output;
    const std::vector<Annotation> transactions(annotations.begin(), annotations.begin() + 3);
    EXPECT_EQ(Texts(transactions),
              (std::vector<std::string>{"right: Set Y 0", "right: Set page 1", "left: Display on"}));
    const std::vector<Annotation> judged(annotations.begin() + 3, annotations.end());
    EXPECT_EQ(Texts(judged), c.warningsAndNotes);
    for (const Annotation& annotation : judged) {
        // Over the sample before E fell and the one in which it did.
        EXPECT_EQ(annotation.start, c.fromSample);
        EXPECT_EQ(annotation.end, c.fromSample + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachRate, Ks0108SameSample,
    ::testing::Values(
        SameSampleCase{
            "At1GHz",
            1,
            {"data hold after E fell 0 ns < 10 ns", "D/I and select hold after E fell 0 ns < 10 ns"},
            5999},
        SameSampleCase{
            "At100MHz",
            10,
            {"data hold after E fell 0 ns < 10 ns", "D/I and select hold after E fell 0 ns < 10 ns"},
            599},
        SameSampleCase{
            "At25MHz", 40, {"hold times not checked: 40 ns samples are longer than the 10 ns limit"}, 149}),
    [](const auto& row) { return std::string(row.param.name); });

// Raw samples carry no sample rate unless one is given.
class Ks0108DecoderOnSamples : public Ks0108Decoder {
  protected:
    std::vector<Annotation> DecodeSamples(const std::string& channels, const std::string& rows) {
        // 500 ns a sample: at any guessed rate the E pulses would be short.
        const std::string path =
            scratch.Write("trace.bin", TraceOf(Selects::ActiveHigh, EveryKindOfCycle()).Samples(500));
        return Ks0108Annotations(
            RunSigrokCli("-i '" + path + "' -I binary:numchannels=16 --protocol-decoder-samplenum -P ks0108" +
                         channels + " -A ks0108=" + rows));
    }
    const std::string dataChannels = ":d0=0:d1=1:d2=2:d3=3:d4=4:d5=5:d6=6:d7=7:e=8:di=9";
};

TEST_F(Ks0108DecoderOnSamples, WithoutASampleRateSaysOnceThatItChecksNoTiming) {
    const std::vector<Annotation> notes = DecodeSamples(dataChannels + ":cs1=10:cs2=11", WarningAndNoteRows);
    EXPECT_EQ(Texts(notes), std::vector<std::string>{"No sample rate: write-cycle timing not checked"});
    EXPECT_EQ(Texts(DecodeSamples(dataChannels + ":cs1=10:cs2=11", "instructions:data")),
              EveryKindOfCycleDecoded);
}

// Channels or options the decoder cannot work with: one note saying why, no traceback, nothing decoded.
TEST_F(Ks0108DecoderOnSamples, RefusesWhatItCannotDecodeInOneNote) {
    const std::string path =
        scratch.Write("trace.bin", TraceOf(Selects::ActiveHigh, EveryKindOfCycle()).Samples(500));
    const struct {
        std::string options;
        std::string note;
    } cases[] = {
        {":cs1=10", "Connect both CS1 and CS2, or neither"},
        {":cs2=11", "Connect both CS1 and CS2, or neither"},
        {":cs1=10:cs2=11:cs=bogus", "Unknown value 'bogus' of the option cs: active-high or active-low"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string output =
            RunSigrokCli("-i '" + path + "' -I binary:numchannels=16 --protocol-decoder-samplenum -P ks0108" +
                         dataChannels + c.options);
        EXPECT_EQ(Texts(Ks0108Annotations(output)), std::vector<std::string>{c.note}) << output;
        EXPECT_EQ(output.find("Traceback"), std::string::npos) << output;
    }
}

// Two cycles, an instruction to the left controller and then a data byte to the right one, each time in
// ns; every time a multiple of 10 ns, so that the trace reads the same at 100 MHz.
struct TimingCase {
    const char* name;
    std::int64_t dataAt1, riseAt1, fallAt1;
    std::int64_t addressAt2, dataAt2, riseAt2, fallAt2;
    const char* warning;  // "" for none
    std::int64_t fromNs, toNs;
    const char* replayed;  // lcdctl replay's timing line
};

const char* const Kept = "Timing: every write cycle kept to the controller's minimum times";

// Each row breaks exactly one minimum (E high and low 450 ns, E cycle 1000 ns, D/I and select setup
// 140 ns, data setup 200 ns); the first keeps every time well clear, the second meets every minimum
// exactly but the first E high.
const TimingCase TimingCases[] = {
    {"Clean", 1000, 1500, 2000, 2500, 2600, 3000, 3500, "", 0, 0, Kept},
    {"EveryMinimumMetExactly", 1000, 1300, 1850, 2160, 2550, 2300, 2750, "", 0, 0, Kept},
    {"EHigh", 1000, 1500, 2000, 2500, 2600, 3000, 3300, "E high 300 ns < 450 ns", 3000, 3300,
     "Timing: E high lasted 300 ns where 450 ns is the minimum, 1 time, first at 3.3 µs"},
    {"ELow", 500, 1000, 2000, 2100, 2140, 2400, 2900, "E low 400 ns < 450 ns", 2000, 2400,
     "Timing: E low lasted 400 ns where 450 ns is the minimum, 1 time, first at 2.4 µs"},
    {"ECycle", 1000, 1500, 2000, 2100, 2140, 2480, 3000, "E cycle 980 ns < 1000 ns", 1500, 2480,
     "Timing: E cycle lasted 980 ns where 1 µs is the minimum, 1 time, first at 2.48 µs"},
    {"AddressSetup", 1000, 1500, 2000, 2900, 2600, 3000, 3500,
     "D/I and select setup before E rose 100 ns < 140 ns", 2900, 3000,
     "Timing: D/I and select setup before E rose lasted 100 ns where 140 ns is the minimum, 1 time, first at "
     "3 µs"},
    {"DataSetup", 1000, 1500, 2000, 2500, 3400, 3000, 3500, "data setup before E fell 100 ns < 200 ns", 3400,
     3500,
     "Timing: data setup before E fell lasted 100 ns where 200 ns is the minimum, 1 time, first at 3.5 µs"},
};

struct TimingRun {
    TimingCase timing;
    int downsample;  // sigrok's VCD reader keeps one sample of this many ns: 1 GHz or 100 MHz
};

class Ks0108Timing : public Ks0108Decoder, public ::testing::WithParamInterface<TimingRun> {};

TEST_P(Ks0108Timing, GivesExactlyTheBrokenMinimum) {
    const TimingCase& c = GetParam().timing;
    const int downsample = GetParam().downsample;
    HandTrace trace(Selects::ActiveHigh);
    trace.Add(Cycle{true, false, false, 0x3F, 0, c.dataAt1, c.riseAt1, c.fallAt1});
    trace.Add(Cycle{false, true, true, 0xA5, c.addressAt2, c.dataAt2, c.riseAt2, c.fallAt2});
    const std::string path = Save("trace.vcd", trace.Vcd());
    const std::string output =
        RunSigrokCli("-i '" + path + "' -I vcd:downsample=" + std::to_string(downsample) +
                     " --protocol-decoder-samplenum -P ks0108 -A ks0108=" + WarningAndNoteRows);
    const std::vector<Annotation> warnings = Ks0108Annotations(output);

    // lcdctl replay reads the trace at the same rate, and says the same in its own words, at the time of
    // the edge that broke the rule.
    const LcdctlReplayResult replay =
        RunLcdctlReplay({"replay", path, "--format", "vcd:downsample=" + std::to_string(downsample)});
    EXPECT_EQ(replay.status, 0) << replay.err;
    std::vector<std::string> timingLines;
    std::istringstream lines(replay.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("Timing:")) {
            timingLines.push_back(line);
        }
    }
    EXPECT_EQ(timingLines, std::vector<std::string>{c.replayed}) << replay.out;

    if (std::string(c.warning).empty()) {
        EXPECT_TRUE(warnings.empty()) << output;
        return;
    }
    ASSERT_EQ(Texts(warnings), std::vector<std::string>{c.warning}) << output;
    EXPECT_EQ(warnings[0].start, c.fromNs / downsample);
    EXPECT_EQ(warnings[0].end, c.toNs / downsample);
}

std::vector<TimingRun> TimingRuns() {
    std::vector<TimingRun> runs;
    for (const TimingCase& c : TimingCases) {
        for (const int downsample : {1, 10}) {
            runs.push_back({c, downsample});
        }
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(EachRule, Ks0108Timing, ::testing::ValuesIn(TimingRuns()),
                         [](const ::testing::TestParamInfo<TimingRun>& row) {
                             return std::string(row.param.timing.name) +
                                    (row.param.downsample == 1 ? "At1GHz" : "At100MHz");
                         });

}  // namespace
}  // namespace lcd::testing
