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

// A logo of level `logo` in the left half, the right half clear (laid on white, with its clearness beside).
GrayPicture LogoOnClear(std::uint8_t logo) {
    GrayPicture gray = FlatGray(255);
    for (int y = 0; y < DisplayRows; ++y) {
        for (int x = 0; x < DisplayColumns; ++x) {
            gray.level[At(x, y)] = x < 64 ? logo : 255;
            gray.transparency[At(x, y)] = x < 64 ? 0 : 255;
        }
    }
    return gray;
}

PageBuffer LeftHalfLit(bool left, bool right) {
    return PagesWhere([=](int x, int) { return x < 64 ? left : right; });
}

struct BackgroundCase {
    const char* name;
    std::uint8_t logo;
    Background background;
    bool logoLit;
    bool clearLit;
};

class BackgroundTest : public ::testing::TestWithParam<BackgroundCase> {};

TEST_P(BackgroundTest, LaysTheClearPartsOnTheBackgroundChosen) {
    const BackgroundCase& c = GetParam();
    EXPECT_EQ(ToOneBit(LogoOnClear(c.logo), PictureTone{.background = c.background}),
              LeftHalfLit(c.logoLit, c.clearLit));
}

INSTANTIATE_TEST_SUITE_P(
    HandWorked, BackgroundTest,
    ::testing::Values(
        // A white logo on white is blank; on black (chosen, or auto as the logo is light) it stands out.
        BackgroundCase{"WhiteLogoOnWhite", 255, Background::White, false, false},
        BackgroundCase{"WhiteLogoOnBlack", 255, Background::Black, false, true},
        BackgroundCase{"WhiteLogoAuto", 255, Background::Auto, false, true},
        BackgroundCase{"LightGrayLogoAuto", 200, Background::Auto, false, true},
        // A dark logo stands out from white: auto keeps it there.
        BackgroundCase{"BlackLogoAuto", 0, Background::Auto, true, false},
        BackgroundCase{"DarkGrayLogoAuto", 60, Background::Auto, true, false},
        BackgroundCase{"BlackLogoOnBlack", 0, Background::Black, true, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ToOneBit, APictureWithNothingClearIsTheSameOnEveryBackground) {
    const GrayPicture gray = FlatGray(255);
    for (const Background background : {Background::Black, Background::Auto}) {
        EXPECT_EQ(ToOneBit(gray, PictureTone{.background = background}), PageBuffer{});
    }
}

// Each tone control on one flat level, worked out by hand. Without dithering a level L after the curve is lit
// exactly when L < threshold, so a pair of thresholds around the worked-out level pins it down.
struct ToneCase {
    const char* name;
    std::uint8_t level;
    PictureTone tone;  // its threshold is set by the test
    int toned;         // the level after the curve
};

class ToneCurveTest : public ::testing::TestWithParam<ToneCase> {};

TEST_P(ToneCurveTest, MovesTheLevelAsWorkedOut) {
    const ToneCase& c = GetParam();
    PictureTone tone = c.tone;
    tone.threshold = c.toned;
    EXPECT_EQ(LitCount(ToOneBit(FlatGray(c.level), tone)), 0) << "not below " << c.toned;
    tone.threshold = c.toned + 1;
    EXPECT_EQ(LitCount(ToOneBit(FlatGray(c.level), tone)), DisplayPixels) << "below " << c.toned + 1;
}

INSTANTIATE_TEST_SUITE_P(
    HandWorked, ToneCurveTest,
    ::testing::Values(ToneCase{"Untouched", 100, {}, 100},
                      // 100 + 10 % of 255 = 125.5, rounded half away from zero.
                      ToneCase{"Brighter", 100, {.brightness = 10}, 126},
                      ToneCase{"DarkerToBlackAndNoFurther", 100, {.brightness = -100}, 0},
                      // 127.5 + (96 - 127.5) * 2 = 64.5.
                      ToneCase{"MoreContrast", 96, {.contrast = 25}, 65},
                      // 127.5 + (96 - 127.5) / 2 = 111.75.
                      ToneCase{"LessContrast", 96, {.contrast = -25}, 112},
                      // 255 * (64 / 255)^(1 / 2) = 127.75.
                      ToneCase{"GammaTwoLightens", 64, {.gamma = 2.0}, 128},
                      // 255 * (128 / 255)^2 = 64.25.
                      ToneCase{"GammaHalfDarkens", 128, {.gamma = 0.5}, 64},
                      // Brightness, then contrast, then gamma: 64 + 25.5 = 89.5 -> 51.5 -> 255 * (51.5 /
                      // 255)^(1 / 2) = 114.6.
                      ToneCase{"InTheirOrder", 64, {.brightness = 10, .contrast = 25, .gamma = 2.0}, 115}),
    [](const auto& row) { return std::string(row.param.name); });

// Left half level 100, right half 150, and 50 black pixels (under 1 % of 8192) in the corner.
GrayPicture DullWithAFewOutliers() {
    GrayPicture gray = FlatGray(150);
    for (int y = 0; y < DisplayRows; ++y) {
        for (int x = 0; x < 64; ++x) {
            gray.level[At(x, y)] = 100;
        }
    }
    for (int x = 0; x < 50; ++x) {
        gray.level[At(x, 0)] = 0;
    }
    return gray;
}

TEST(ToOneBit, AutomaticLevelsStretchThePicturesOwnRangeIgnoringAFewOutliers) {
    // At threshold 90 neither 100 nor 150 is lit as they are; stretched, 100 is black and 150 white.
    const PictureTone dull{.threshold = 90};
    EXPECT_EQ(ToOneBit(DullWithAFewOutliers(), dull),
              PagesWhere([](int x, int y) { return y == 0 && x < 50; }));
    PictureTone stretched = dull;
    stretched.levels = Levels::Auto;
    EXPECT_EQ(ToOneBit(DullWithAFewOutliers(), stretched), PagesWhere([](int x, int) { return x < 64; }));
    // A flat picture has no range to stretch: it stays as it is.
    EXPECT_EQ(ToOneBit(FlatGray(100), stretched), PageBuffer{});
}

TEST(ToOneBit, AToneControlOutsideItsRangeIsRefused) {
    for (const PictureTone tone :
         {PictureTone{.brightness = 101}, PictureTone{.brightness = -101}, PictureTone{.contrast = 101},
          PictureTone{.contrast = -101}, PictureTone{.gamma = 0.09}, PictureTone{.gamma = 10.1}}) {
        EXPECT_THROW(ToOneBit(FlatGray(0), tone), std::invalid_argument);
    }
}

}  // namespace
}  // namespace lcd::testing
