// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/PictureLayout.h"

#include <gtest/gtest.h>

#include "picture/PictureOptions.h"

namespace lcd::testing {
namespace {

// One row of the hand-worked fitting table: a picture's size, the fit asked for, and the size
// FittedSize must give. The Stretch row shows that the display's own size is 128 x 64.
struct FitCase {
    const char* name;
    PixelSize picture;
    Fit fit;
    PixelSize fitted;  // worked out by hand: scale to the limiting side, round the other to the nearest
};

class FittedSizeTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittedSizeTest, ScalesAsTheFitSays) {
    EXPECT_EQ(FittedSize(GetParam().picture, GetParam().fit), GetParam().fitted);
}

// The other rows are worked the same way. ContainOneColumnShort scales by min(128/127, 64/64) = 1
// and so keeps 127 x 64. ContainNeverBelowOnePixel would round 1 * 64 / 10000 = 0.0064 to 0, but
// must give 1. CoverThinPictureGetsLong scales by 64 and shows that Cover sizes are not clamped to
// the display. The last argument names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    HandWorked, FittedSizeTest,
    ::testing::Values(FitCase{"ContainHalvesTwiceTheDisplay", {256, 128}, Fit::Contain, {128, 64}},
                      FitCase{"ContainEnlargesAQuarter", {32, 16}, Fit::Contain, {128, 64}},
                      // 100 * 128 / 300 = 42.7
                      FitCase{"ContainWidePicture", {300, 100}, Fit::Contain, {128, 43}},
                      // 100 * 64 / 300 = 21.3
                      FitCase{"ContainTallPicture", {100, 300}, Fit::Contain, {21, 64}},
                      FitCase{"ContainNeverBelowOnePixel", {1, 10000}, Fit::Contain, {1, 64}},
                      FitCase{"ContainOneColumnShort", {127, 64}, Fit::Contain, {127, 64}},
                      // 300 * 64 / 100 = 192
                      FitCase{"CoverWidePicture", {300, 100}, Fit::Cover, {192, 64}},
                      // 300 * 128 / 100 = 384
                      FitCase{"CoverTallPicture", {100, 300}, Fit::Cover, {128, 384}},
                      FitCase{"CoverThinPictureGetsLong", {10000, 1}, Fit::Cover, {640000, 64}},
                      FitCase{"StretchIgnoresTheShape", {300, 7}, Fit::Stretch, {128, 64}},
                      FitCase{"NoneKeepsTheSize", {300, 100}, Fit::None, {300, 100}}),
    [](const auto& row) { return std::string(row.param.name); });

// One axis at a time: the display's length, the fitted picture's length along it, and the offset
// at which the picture starts.
struct OffsetCase {
    const char* name;
    std::int64_t display;
    std::int64_t fitted;
    std::int64_t offset;  // floor((display - fitted) / 2)
};

class CentringOffsetTest : public ::testing::TestWithParam<OffsetCase> {};

// Floor, not truncation, decides the negative rows. ThreeOver gives (128 - 131) / 2 = -1.5,
// floored to -2, where truncation would give -1. ThreeShort gives 1.5, floored to 1, which leaves
// 1 pixel before the picture and 2 after it.
TEST_P(CentringOffsetTest, LeavesTheOddPixelAtTheRightOrBottom) {
    EXPECT_EQ(CentringOffset(GetParam().display, GetParam().fitted), GetParam().offset);
}

INSTANTIATE_TEST_SUITE_P(
    HandWorked, CentringOffsetTest,
    ::testing::Values(OffsetCase{"Fills", 128, 128, 0}, OffsetCase{"OneShort", 128, 127, 0},
                      OffsetCase{"ThreeShort", 64, 61, 1}, OffsetCase{"Narrow", 128, 21, 53},
                      OffsetCase{"OneOver", 64, 65, -1}, OffsetCase{"ThreeOver", 128, 131, -2},
                      OffsetCase{"HalfAgainWider", 128, 192, -32}),
    [](const auto& row) { return std::string(row.param.name); });

// A quarter turn either way swaps width and height; a half turn keeps them.
TEST(PictureLayout, QuarterTurnsExchangeWidthAndHeight) {
    EXPECT_EQ(RotatedSize({300, 100}, Rotation::None), (PixelSize{300, 100}));
    EXPECT_EQ(RotatedSize({300, 100}, Rotation::Clockwise90), (PixelSize{100, 300}));
    EXPECT_EQ(RotatedSize({300, 100}, Rotation::Clockwise180), (PixelSize{300, 100}));
    EXPECT_EQ(RotatedSize({300, 100}, Rotation::Clockwise270), (PixelSize{100, 300}));
}

// Names go both ways: ParseOption reads a name into its option and OptionName writes it back.
// Rotations are named by their degrees.
TEST(PictureOptionNames, EveryNameReadsBackAsItsOption) {
    EXPECT_EQ(ParseOption<Fit>("contain"), Fit::Contain);
    EXPECT_EQ(ParseOption<Fit>("cover"), Fit::Cover);
    EXPECT_EQ(ParseOption<Fit>("stretch"), Fit::Stretch);
    EXPECT_EQ(ParseOption<Fit>("none"), Fit::None);
    EXPECT_EQ(ParseOption<Rotation>("90"), Rotation::Clockwise90);
    EXPECT_EQ(ParseOption<Rotation>("270"), Rotation::Clockwise270);
    EXPECT_EQ(ParseOption<Flip>("h"), Flip::Horizontal);
    EXPECT_EQ(ParseOption<Flip>("v"), Flip::Vertical);
    EXPECT_EQ(ParseOption<Dither>("floyd-steinberg"), Dither::FloydSteinberg);
    EXPECT_EQ(ParseOption<Dither>("bayer"), Dither::Bayer);
    EXPECT_EQ(OptionName(Dither::Atkinson), "atkinson");
    EXPECT_EQ(OptionName(Rotation::Clockwise180), "180");
    EXPECT_EQ(OptionName(Flip::None), "none");
}

// Matching is exact: a capitalised name, a number of degrees with no option, an empty string and a
// prefix of a longer name all give std::nullopt.
TEST(PictureOptionNames, AnUnknownNameIsNoOption) {
    EXPECT_EQ(ParseOption<Fit>("Contain"), std::nullopt);
    EXPECT_EQ(ParseOption<Rotation>("45"), std::nullopt);
    EXPECT_EQ(ParseOption<Flip>(""), std::nullopt);
    EXPECT_EQ(ParseOption<Dither>("floyd"), std::nullopt);
}

// OptionChoices joins every accepted name with '|', in the fixed order pinned here.
TEST(PictureOptionNames, ChoicesListEveryNameInOrder) {
    EXPECT_EQ(OptionChoices<Fit>(), "contain|cover|stretch|none");
    EXPECT_EQ(OptionChoices<Rotation>(), "0|90|180|270");
    EXPECT_EQ(OptionChoices<Flip>(), "none|h|v");
    EXPECT_EQ(OptionChoices<Dither>(), "none|floyd-steinberg|atkinson|bayer");
}

}  // namespace
}  // namespace lcd::testing
