// SPDX-License-Identifier: GPL-3.0-or-later
// ToOneBit on gray pictures made here.
#include "picture/OneBit.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "PictureFixtures.h"

namespace lcd::testing {
namespace {

constexpr Dither AllMethods[] = {Dither::None, Dither::FloydSteinberg, Dither::Atkinson, Dither::Bayer};

double LitShare(const PageBuffer& pages) {
    return LitCount(pages) / static_cast<double>(DisplayPixels);
}

TEST(ToOneBit, BlackStaysAllLitAndWhiteAllUnlitUnderEveryMethod) {
    for (const Dither dither : AllMethods) {
        EXPECT_EQ(LitCount(ToOneBit(FlatGray(0), {false, DefaultThreshold, dither})), DisplayPixels)
            << OptionName(dither);
        EXPECT_EQ(LitCount(ToOneBit(FlatGray(255), {false, DefaultThreshold, dither})), 0)
            << OptionName(dither);
    }
}

struct FlatCase {
    const char* name;
    Dither dither;
    std::uint8_t level;
};

class ProportionalDitherTest : public ::testing::TestWithParam<FlatCase> {};

// A flat gray is lit in proportion to its darkness, (255 - level) / 255, within 2 %.
TEST_P(ProportionalDitherTest, LightsAShareOfPixelsEqualToTheDarkness) {
    const double darkness = (255 - GetParam().level) / 255.0;
    EXPECT_NEAR(LitShare(ToOneBit(FlatGray(GetParam().level), {false, DefaultThreshold, GetParam().dither})),
                darkness, 0.02);
}

// 191 is a quarter dark, 128 half, 64 three quarters, 32 seven eighths.
INSTANTIATE_TEST_SUITE_P(
    FloydSteinbergAndBayer, ProportionalDitherTest,
    ::testing::Values(FlatCase{"FloydSteinbergQuarter", Dither::FloydSteinberg, 191},
                      FlatCase{"FloydSteinbergHalf", Dither::FloydSteinberg, 128},
                      FlatCase{"FloydSteinbergThreeQuarters", Dither::FloydSteinberg, 64},
                      FlatCase{"FloydSteinbergSevenEighths", Dither::FloydSteinberg, 32},
                      FlatCase{"BayerQuarter", Dither::Bayer, 191}, FlatCase{"BayerHalf", Dither::Bayer, 128},
                      FlatCase{"BayerThreeQuarters", Dither::Bayer, 64},
                      FlatCase{"BayerSevenEighths", Dither::Bayer, 32}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ToOneBit, AtkinsonLightsFewerPixelsThanTheDarknessInLightGrays) {
    // Passing on only three quarters of each error, it drops the lone dark pixels a light gray needs.
    const double quarterDark = LitShare(ToOneBit(FlatGray(191), {false, DefaultThreshold, Dither::Atkinson}));
    EXPECT_GT(quarterDark, 0.0);
    EXPECT_LT(quarterDark, 0.25 - 0.02);
}

TEST(ToOneBit, BayerOrdersAQuarterGrayAsTheMatrixSays) {
    // Level 191 lights the matrix entries m with 4 m + 2 > 191, i.e. 48-63. Written out from the recursive
    // matrix, M(8)'s first row is 0 32 8 40 2 34 10 42 and its first column 0 48 12 60 3 51 15 63.
    const PageBuffer pages = ToOneBit(FlatGray(191), {false, DefaultThreshold, Dither::Bayer});
    for (int x = 0; x < 8; ++x) {
        EXPECT_FALSE(IsLit(pages, x, 0)) << "column " << x;  // the first row's entries are all below 48
    }
    const bool firstColumn[8] = {false, true, false, true, false, true, false, true};  // 48, 60, 51, 63 lit
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(IsLit(pages, 0, y), firstColumn[y]) << "row " << y;
        EXPECT_EQ(IsLit(pages, 8, y + 8), firstColumn[y])
            << "the matrix repeats every 8 pixels, row " << y + 8;
    }
}

TEST(ToOneBit, TheMarginTakesNoErrorAndStaysUnlit) {
    // The left half is margin; the right half a dark gray whose error would spill left and down.
    GrayPicture picture = FlatGray(40);
    for (int y = 0; y < DisplayRows; ++y) {
        for (int x = 0; x < DisplayColumns / 2; ++x) {
            picture.inPicture[At(x, y)] = false;
        }
    }
    for (const Dither dither : AllMethods) {
        for (const bool invert : {false, true}) {
            const PageBuffer pages = ToOneBit(picture, {invert, DefaultThreshold, dither});
            for (int y = 0; y < DisplayRows; ++y) {
                for (int x = 0; x < DisplayColumns / 2; ++x) {
                    ASSERT_FALSE(IsLit(pages, x, y))
                        << OptionName(dither) << " invert " << invert << " at " << x << ", " << y;
                }
            }
        }
    }
}

TEST(ToOneBit, InvertTakesTheNegativeBeforeDithering) {
    // Level 64 inverted is 191: a quarter dark.
    EXPECT_EQ(ToOneBit(FlatGray(64), {true, DefaultThreshold, Dither::Bayer}),
              ToOneBit(FlatGray(191), {false, DefaultThreshold, Dither::Bayer}));
    EXPECT_EQ(LitCount(ToOneBit(FlatGray(0), {true, DefaultThreshold, Dither::FloydSteinberg})), 0);
}

TEST(ToOneBit, TheThresholdMovesEveryLevelBy128MinusItself) {
    // Without dithering it is the plain rule: at 0 nothing is below it, not even black; at 255 all but white.
    EXPECT_EQ(LitCount(ToOneBit(FlatGray(0), {false, 0, Dither::None})), 0);
    EXPECT_EQ(LitCount(ToOneBit(FlatGray(254), {false, 255, Dither::None})), DisplayPixels);
    EXPECT_EQ(LitCount(ToOneBit(FlatGray(255), {false, 255, Dither::None})), 0);
    // At 64 level 191 becomes 255, so nothing is lit; at 192 it becomes 127, half dark (128 / 255 lit).
    for (const Dither dither : {Dither::FloydSteinberg, Dither::Atkinson, Dither::Bayer}) {
        EXPECT_EQ(LitCount(ToOneBit(FlatGray(191), {false, 64, dither})), 0) << OptionName(dither);
    }
    EXPECT_NEAR(LitShare(ToOneBit(FlatGray(191), {false, 192, Dither::FloydSteinberg})), 128 / 255.0, 0.02);
    // Bayer: 127 lights the entries with 4 m + 2 > 127, m 32-63, half of each 8 x 8 cell.
    EXPECT_EQ(LitCount(ToOneBit(FlatGray(191), {false, 192, Dither::Bayer})), DisplayPixels / 2);
}

TEST(ToOneBit, AThresholdOutsideTheLevelsIsRefused) {
    EXPECT_THROW(ToOneBit(FlatGray(0), {false, -1, Dither::None}), std::invalid_argument);
    EXPECT_THROW(ToOneBit(FlatGray(0), {false, 256, Dither::Bayer}), std::invalid_argument);
}

}  // namespace
}  // namespace lcd::testing
