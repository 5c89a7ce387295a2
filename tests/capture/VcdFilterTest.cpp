// SPDX-License-Identifier: GPL-3.0-or-later
// The filter between a value change dump and libsigrok's VCD reader, on dumps written by hand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/CaptureError.h"
#include "capture/VcdFilter.h"

namespace lcd::testing {
namespace {

const std::string Header =
    "$timescale 1 ns $end\n$scope module bus $end\n$var wire 1 a E $end\n$var wire 8 b D $end\n"
    "$var reg 1 c CS1 $end\n$upscope $end\n$enddefinitions $end\n";

// Keeps everything the filter hands on; the longest time it allows is set by the test.
class Kept : public VcdFilterSink {
  public:
    std::uint64_t Header(const VcdHeader& header) override {
        headers.push_back(header);
        textsBeforeHeader = texts.size();
        return longest;
    }
    void Text(std::string_view text) override { texts.emplace_back(text); }
    void IdleLeftOut(const lcd::IdleLeftOut& stretch) override { idle.push_back(stretch); }

    std::string All() const {
        std::string all;
        for (const std::string& text : texts) {
            all += text;
        }
        return all;
    }

    std::uint64_t longest = 1'000'000'000'000;
    std::vector<VcdHeader> headers;
    std::size_t textsBeforeHeader = 0;
    std::vector<std::string> texts;
    std::vector<lcd::IdleLeftOut> idle;
};

std::string Filtered(const std::string& dump, Kept& kept, const VcdOptions& options = {},
                     std::size_t pieceBytes = 7) {
    VcdFilter filter(options, kept);
    for (std::size_t at = 0; at < dump.size(); at += pieceBytes) {
        filter.Take(std::string_view(dump).substr(at, pieceBytes));
    }
    filter.Finish();
    return kept.All();
}

TEST(VcdFilter, HandsTheHeaderOverOnlyOnceItIsWholeAndChecked) {
    Kept kept;
    // In pieces of 7 bytes, so that "$enddefinitions" and "$end" come in several.
    EXPECT_EQ(Filtered(Header + "#0\n1a\n#10\n", kept), Header + "#0\n1a\n#10\n");
    ASSERT_EQ(kept.headers.size(), 1u);
    EXPECT_EQ(kept.textsBeforeHeader, 0u);
    EXPECT_EQ(kept.headers[0].timescales, std::vector<std::string>{"1 ns"});
    // The one-bit wire and reg, not the 8-bit wire.
    EXPECT_EQ(kept.headers[0].channels, 2u);
    EXPECT_TRUE(kept.headers[0].wellFormed);
}

TEST(VcdFilter, CountsOnlyTheChannelsLibsigrokIsAskedFor) {
    Kept kept;
    Filtered(Header + "#0\n", kept, VcdOptions{1, -1, 1});
    EXPECT_EQ(kept.headers.at(0).channels, 1u);
}

TEST(VcdFilter, ShortensAnIdleStretchAndSaysWhereAndHowMuch) {
    Kept kept;
    // 10^11 ns of nothing between 1a and 0a: 1024 samples kept, the rest left out before the sample of
    // the change, the 1024th after sample 0; every later time moves back as much.
    EXPECT_EQ(Filtered(Header + "#0\n1a\n#100000000000\n0a\n#100000000005\n", kept),
              Header + "#0\n1a\n#1024\n0a\n#1029\n");
    ASSERT_EQ(kept.idle.size(), 1u);
    EXPECT_EQ(kept.idle[0].at, 1024u);
    EXPECT_EQ(kept.idle[0].samples, 99'999'998'976u);
}

TEST(VcdFilter, CountsInDownsampledSamplesFromTheFirstTimestamp) {
    Kept kept;
    // 40 ns a sample from #400 on (sample 0): #4000400 is sample 100000, 1024 samples after #440's
    // sample 1; 98975 samples (3959000 ns) left out, the rest of the time kept to the ns.
    EXPECT_EQ(Filtered(Header + "#400\n1a\n#440\n0a\n#4000415\n1a\n", kept, VcdOptions{40, -1, 0}),
              Header + "#400\n1a\n#440\n0a\n#41415\n1a\n");
    ASSERT_EQ(kept.idle.size(), 1u);
    EXPECT_EQ(kept.idle[0].at, 1025u);
    EXPECT_EQ(kept.idle[0].samples, 98'975u);
}

TEST(VcdFilter, TakesATokenAfterAValueForItsIdentifierNotForATime) {
    Kept kept;
    const std::string changes = "#0\n1 #5\nb1 #9\nr1.5 #7\n#3000\n";
    EXPECT_EQ(Filtered(Header + changes, kept), Header + "#0\n1 #5\nb1 #9\nr1.5 #7\n#1024\n");
    ASSERT_EQ(kept.idle.size(), 1u);
    EXPECT_EQ(kept.idle[0].samples, 3000u - 1024u);
}

TEST(VcdFilter, KeepsEachPiecesWorkForLibsigrokBounded) {
    Kept kept;
    // 20000 timestamps 10^6 ns apart, each kept to 1024 samples: 2^23 / 1024 = 8192 of them to a piece.
    std::string dump = Header;
    for (int k = 0; k < 20000; ++k) {
        dump += "#" + std::to_string(std::uint64_t(k) * 1'000'000) + "\n" + (k % 2 ? "1a\n" : "0a\n");
    }
    Filtered(dump, kept, {}, 1 << 20);
    ASSERT_GT(kept.texts.size(), 2u);
    for (const std::string& text : kept.texts) {
        std::size_t stamps = 0;
        for (std::size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at + 1)) {
            ++stamps;
        }
        EXPECT_LE(stamps, 8192u + 1u);
    }
    EXPECT_EQ(kept.idle.size(), 19999u);
}

struct BadStamp {
    const char* name;
    std::string changes;
    std::uint64_t longest;
    std::string message;
};

class VcdFilterStamps : public ::testing::TestWithParam<BadStamp> {};

TEST_P(VcdFilterStamps, RefusesATimestampThatCannotBeATimeBeforeHandingItOver) {
    Kept kept;
    kept.longest = GetParam().longest;
    try {
        Filtered(Header + GetParam().changes, kept);
        FAIL() << "taken";
    } catch (const CaptureError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
    EXPECT_EQ(kept.All().find("#9"), std::string::npos) << kept.All();
}

INSTANTIATE_TEST_SUITE_P(
    Stamps, VcdFilterStamps,
    ::testing::Values(BadStamp{"NoNumber", "#0\n1a\n#9x\n", 1000, "the timestamp '#9x' is no whole number"},
                      BadStamp{"Back", "#0\n#50\n#9\n", 1000,
                               "the timestamp '#9' comes after #50: a dump's time only goes forward"},
                      BadStamp{
                          "PastTheLongest", "#0\n#1000\n#9001\n", 9000,
                          "the timestamp '#9001' lies beyond the 292 years a time in nanoseconds can reach"},
                      BadStamp{"Past64Bits", "#0\n#98446744073709551616\n", 9000,
                               "the timestamp '#98446744073709551616' lies beyond any time"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lcd::testing
