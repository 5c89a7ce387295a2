// SPDX-License-Identifier: GPL-3.0-or-later
// MakeGrayPicture on pictures drawn here, whose display picture is known at a glance.
#include <gtest/gtest.h>

#include <QImage>
#include <set>
#include <stdexcept>
#include <utility>

#include "PictureFixtures.h"
#include "picture/GrayPicture.h"
#include "picture/OneBit.h"

namespace lcd::testing {
namespace {

// An irregular pattern with no symmetry, so that a shift, a mirror or a turn shows.
bool Irregular(int x, int y) {
    return (x * 7 + y * 3) % 5 < 2 || (x < 5 && y < 3);
}

std::array<std::uint8_t, DisplayPixels> LevelsWhere(const std::function<std::uint8_t(int, int)>& level) {
    std::array<std::uint8_t, DisplayPixels> levels{};
    for (int y = 0; y < DisplayRows; ++y) {
        for (int x = 0; x < DisplayColumns; ++x) {
            levels[At(x, y)] = level(x, y);
        }
    }
    return levels;
}

TEST(MakeGrayPicture, HalvingTwoByTwoBlocksGivesTheirPatternExactly) {
    const QImage picture = TwoColourPicture(256, 128, [](int x, int y) { return Irregular(x / 2, y / 2); });
    const GrayPicture gray = MakeGrayPicture(picture, {});
    EXPECT_EQ(gray.level,
              LevelsWhere([](int x, int y) -> std::uint8_t { return Irregular(x, y) ? 0 : 255; }));
    EXPECT_EQ(gray.inPicture, FlatGray(0).inPicture);
}

TEST(MakeGrayPicture, EnlargingFourTimesRepeatsEachPixelInAFourByFourBlock) {
    QImage picture(32, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            picture.setPixel(x, y, Irregular(x, y) ? qRgb(60, 60, 60) : qRgb(200, 200, 200));
        }
    }
    const GrayPicture gray = MakeGrayPicture(picture, {});
    // A smooth enlargement would put levels between 60 and 200 along every block edge.
    EXPECT_EQ(gray.level,
              LevelsWhere([](int x, int y) -> std::uint8_t { return Irregular(x / 4, y / 4) ? 60 : 200; }));
}

TEST(MakeGrayPicture, ShrinkingAveragesTheAreaEachDisplayPixelCovers) {
    // Black even columns, white odd ones. Halved, each display pixel covers one of each: (0 + 255) / 2.
    const GrayPicture halved =
        MakeGrayPicture(TwoColourPicture(256, 128, [](int x, int) { return x % 2 == 0; }), {});
    EXPECT_EQ(halved.level, FlatGray(128).level);
    // To two thirds, display column s covers source columns [1.5 s, 1.5 s + 1.5): column 0 takes all of
    // black column 0 and half of white column 1 (255 / 3 = 85), column 2 all of white 3 and half of black 4
    // (170), and so on: 85, 85, 170, 170, 85, 85, ...
    const GrayPicture twoThirds =
        MakeGrayPicture(TwoColourPicture(192, 96, [](int x, int) { return x % 2 == 0; }), {});
    EXPECT_EQ(twoThirds.level, LevelsWhere([](int x, int) -> std::uint8_t { return x % 4 < 2 ? 85 : 170; }));
}

TEST(MakeGrayPicture, EnlargingByOtherFactorsIsBilinear) {
    // 100 x 50, left half black, to 128 x 64: display column s samples source position (s + 0.5) * 100 / 128
    // - 0.5, so column 63 takes 0.891 of black column 49 and 0.109 of white 50 (28), column 64 the
    // reverse (227); columns further out are pure.
    const GrayPicture gray =
        MakeGrayPicture(TwoColourPicture(100, 50, [](int x, int) { return x < 50; }), {});
    for (int y = 0; y < DisplayRows; ++y) {
        EXPECT_EQ(gray.level[At(62, y)], 0) << "row " << y;
        EXPECT_EQ(gray.level[At(63, y)], 28) << "row " << y;
        EXPECT_EQ(gray.level[At(64, y)], 227) << "row " << y;
        EXPECT_EQ(gray.level[At(65, y)], 255) << "row " << y;
    }
}

struct FitCase {
    const char* name;
    QImage picture;
    Fit fit;
    std::function<bool(int, int)> black;      // display pixels that must come out black
    std::function<bool(int, int)> inPicture;  // the rest of the picture is white; outside it the margin
};

class FitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTest, LaysThePictureWhereTheFitSays) {
    const FitCase& c = GetParam();
    const GrayPicture gray = MakeGrayPicture(c.picture, {Rotation::None, Flip::None, c.fit});
    for (int y = 0; y < DisplayRows; ++y) {
        for (int x = 0; x < DisplayColumns; ++x) {
            ASSERT_EQ(gray.inPicture[At(x, y)], c.inPicture(x, y)) << "at " << x << ", " << y;
            if (c.inPicture(x, y)) {
                ASSERT_EQ(gray.level[At(x, y)], c.black(x, y) ? 0 : 255) << "at " << x << ", " << y;
            }
        }
    }
}

bool Everywhere(int, int) {
    return true;
}

INSTANTIATE_TEST_SUITE_P(
    HandWorked, FitTest,
    ::testing::Values(
        // 64 x 16 to 128 x 32 (twice), rows 16-47; the black left eighth becomes columns 0-15.
        FitCase{"ContainWide", TwoColourPicture(64, 16, [](int x, int) { return x < 8; }), Fit::Contain,
                [](int x, int) { return x < 16; }, [](int, int y) { return y >= 16 && y < 48; }},
        // 16 x 64 stays as it is, columns 56-71; its black top eight rows stay on top.
        FitCase{"ContainTall", TwoColourPicture(16, 64, [](int, int y) { return y < 8; }), Fit::Contain,
                [](int, int y) { return y < 8; }, [](int x, int) { return x >= 56 && x < 72; }},
        FitCase{"ContainOddColumnAtTheRight", TwoColourPicture(127, 64, Everywhere), Fit::Contain, Everywhere,
                [](int x, int) { return x < 127; }},
        FitCase{"ContainOddRowAtTheBottom", TwoColourPicture(128, 63, Everywhere), Fit::Contain, Everywhere,
                [](int, int y) { return y < 63; }},
        // 64 x 16 to 256 x 64 (four times), starting at column -64: source columns 16-47 show, so black
        // columns 16-19 become display columns 0-15.
        FitCase{"CoverWide", TwoColourPicture(64, 16, [](int x, int) { return x < 20; }), Fit::Cover,
                [](int x, int) { return x < 16; }, Everywhere},
        // 16 x 64 to 128 x 512 (eight times), starting at row -224: source rows 28-35 show.
        FitCase{"CoverTall", TwoColourPicture(16, 64, [](int, int y) { return y == 28; }), Fit::Cover,
                [](int, int y) { return y < 8; }, Everywhere},
        // 64 x 16 to 128 x 64: twice across, four times down.
        FitCase{"Stretch", TwoColourPicture(64, 16, [](int x, int y) { return x == 0 && y == 0; }),
                Fit::Stretch, [](int x, int y) { return x < 2 && y < 4; }, Everywhere},
        // 64 x 16 at 1:1 from (32, 24).
        FitCase{
            "NoneSmall",
            TwoColourPicture(64, 16, [](int x, int y) { return (x == 0 && y == 0) || (x == 63 && y == 15); }),
            Fit::None, [](int x, int y) { return (x == 32 && y == 24) || (x == 95 && y == 39); },
            [](int x, int y) { return x >= 32 && x < 96 && y >= 24 && y < 40; }},
        // 200 x 100 at 1:1 from (-36, -18).
        FitCase{"NoneLarge",
                TwoColourPicture(200, 100,
                                 [](int x, int y) { return (x == 36 && y == 18) || (x == 163 && y == 81); }),
                Fit::None, [](int x, int y) { return (x == 0 && y == 0) || (x == 127 && y == 63); },
                Everywhere}),
    [](const auto& row) { return std::string(row.param.name); });

using Points = std::set<std::pair<int, int>>;

struct TurnCase {
    const char* name;
    PictureGeometry geometry;
    Points black;  // worked out by hand from marks A (0, 0) and B (2, 1) of the source
};

class TurnTest : public ::testing::TestWithParam<TurnCase> {};

Points BlackPoints(const GrayPicture& gray) {
    Points points;
    for (int y = 0; y < DisplayRows; ++y) {
        for (int x = 0; x < DisplayColumns; ++x) {
            if (gray.inPicture[At(x, y)] && gray.level[At(x, y)] == 0) {
                points.insert({x, y});
            }
        }
    }
    return points;
}

bool MarkAOrB(int x, int y) {
    return (x == 0 && y == 0) || (x == 2 && y == 1);
}

TEST_P(TurnTest, MovesTheMarksWhereTheTurnAndFlipSay) {
    const PictureGeometry& geometry = GetParam().geometry;
    const QImage picture =
        geometry.fit == Fit::None ? TwoColourPicture(16, 8, MarkAOrB) : TwoColourPicture(32, 16, MarkAOrB);
    EXPECT_EQ(BlackPoints(MakeGrayPicture(picture, geometry)), GetParam().black);
}

// At 1:1 a 16 x 8 picture starts at (56, 28), turned a quarter at (60, 24). A quarter turn clockwise puts
// source (x, y) at (7 - y, x) of the turned picture, half a turn at (15 - x, 7 - y), three quarters at
// (y, 15 - x); flipping h then mirrors the turned picture's columns, v its rows.
INSTANTIATE_TEST_SUITE_P(
    HandWorked, TurnTest,
    ::testing::Values(
        TurnCase{"Upright", {Rotation::None, Flip::None, Fit::None}, {{56, 28}, {58, 29}}},
        TurnCase{"Clockwise90", {Rotation::Clockwise90, Flip::None, Fit::None}, {{67, 24}, {66, 26}}},
        TurnCase{"Clockwise180", {Rotation::Clockwise180, Flip::None, Fit::None}, {{71, 35}, {69, 34}}},
        TurnCase{"Clockwise270", {Rotation::Clockwise270, Flip::None, Fit::None}, {{60, 39}, {61, 37}}},
        TurnCase{"FlipH", {Rotation::None, Flip::Horizontal, Fit::None}, {{71, 28}, {69, 29}}},
        TurnCase{"FlipV", {Rotation::None, Flip::Vertical, Fit::None}, {{56, 35}, {58, 34}}},
        TurnCase{"Clockwise90ThenFlipH",
                 {Rotation::Clockwise90, Flip::Horizontal, Fit::None},
                 {{60, 24}, {61, 26}}},
        TurnCase{
            "Clockwise90ThenFlipV", {Rotation::Clockwise90, Flip::Vertical, Fit::None}, {{67, 39}, {66, 37}}},
        // 32 x 16 turned is 16 x 32, contained twice as large from column 48: mark A at turned (15, 0)
        // becomes columns 78-79, rows 0-1; mark B at turned (14, 2) columns 76-77, rows 4-5.
        TurnCase{"Clockwise90Contained",
                 {Rotation::Clockwise90, Flip::None, Fit::Contain},
                 {{78, 0}, {79, 0}, {78, 1}, {79, 1}, {76, 4}, {77, 4}, {76, 5}, {77, 5}}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(MakeGrayPicture, GrayIsQtsWeightingOfRedGreenAndBlue) {
    QImage picture(3, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));  // 255 * 11 / 32 = 87.7
    picture.setPixel(1, 0, qRgb(0, 255, 0));  // 255 * 16 / 32 = 127.5
    picture.setPixel(2, 0, qRgb(0, 0, 255));  // 255 * 5 / 32 = 39.8
    const GrayPicture gray = MakeGrayPicture(picture, {Rotation::None, Flip::None, Fit::None});
    // At 1:1 from (62, 31).
    EXPECT_EQ(gray.level[At(62, 31)], 87);
    EXPECT_EQ(gray.level[At(63, 31)], 127);
    EXPECT_EQ(gray.level[At(64, 31)], 39);
}

struct TransparencyCase {
    const char* name;
    QImage::Format format;
};

class TransparencyTest : public ::testing::TestWithParam<TransparencyCase> {};

TEST_P(TransparencyTest, TransparentPartsLieOnWhite) {
    QImage picture(4, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(0, 0, 0, 0));    // clear: white
    picture.setPixel(1, 0, qRgba(0, 0, 0, 64));   // 255 * 191 / 255 = 191
    picture.setPixel(2, 0, qRgba(0, 0, 0, 192));  // 255 * 63 / 255 = 63
    picture.setPixel(3, 0,
                     qRgba(255, 0, 0, 128));  // (255, 127.5, 127.5) on white: qGray(255, 127, 127) = 171
    const GrayPicture gray =
        MakeGrayPicture(picture.convertToFormat(GetParam().format), {Rotation::None, Flip::None, Fit::None});
    // At 1:1 from (62, 31).
    EXPECT_EQ(gray.level[At(62, 31)], 255);
    EXPECT_EQ(gray.level[At(63, 31)], 191);
    EXPECT_EQ(gray.level[At(64, 31)], 63);
    EXPECT_EQ(gray.level[At(65, 31)], 171);
}

// Straight and premultiplied alpha are read in place; 64 bits a pixel goes through the strip conversion.
INSTANTIATE_TEST_SUITE_P(EachWayOfHoldingAlpha, TransparencyTest,
                         ::testing::Values(TransparencyCase{"Straight", QImage::Format_ARGB32},
                                           TransparencyCase{"Premultiplied",
                                                            QImage::Format_ARGB32_Premultiplied},
                                           TransparencyCase{"SixteenBitsAChannel", QImage::Format_RGBA64}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(MakeGrayPicture, ATransparentPaletteEntryLiesOnWhite) {
    QImage picture(2, 1, QImage::Format_Indexed8);
    picture.setColorTable({qRgba(0, 0, 0, 0), qRgb(0, 0, 0)});
    picture.setPixel(0, 0, 0);
    picture.setPixel(1, 0, 1);
    const GrayPicture gray = MakeGrayPicture(picture, {Rotation::None, Flip::None, Fit::None});
    EXPECT_EQ(gray.level[At(63, 31)], 255);
    EXPECT_EQ(gray.level[At(64, 31)], 0);
}

struct HoldingCase {
    const char* name;
    QImage::Format format;
};

class EveryWayOfHoldingPixelsTest : public ::testing::TestWithParam<HoldingCase> {};

// A picture of the display's size at 1:1, so that every row is read, the rows past each strip of rows that
// a conversion reads at a time included.
TEST_P(EveryWayOfHoldingPixelsTest, ReadsEveryRow) {
    const QImage picture =
        TwoColourPicture(DisplayColumns, DisplayRows, Irregular).convertToFormat(GetParam().format);
    ASSERT_EQ(picture.format(), GetParam().format);
    const GrayPicture gray = MakeGrayPicture(picture, {Rotation::None, Flip::None, Fit::None});
    EXPECT_EQ(Drawn(ToOneBit(gray, {})), Drawn(PagesWhere(Irregular)));
    EXPECT_EQ(gray.level,
              LevelsWhere([](int x, int y) -> std::uint8_t { return Irregular(x, y) ? 0 : 255; }));
}

// What Qt's readers give: one, two, four and eight-bit palettes (a palette of fewer bits is widened to
// eight bits or held as one bit), 16-bit gray and colour, 24-bit colour, and the formats read in place.
INSTANTIATE_TEST_SUITE_P(
    QtsImageFormats, EveryWayOfHoldingPixelsTest,
    ::testing::Values(
        HoldingCase{"OneBitMsbFirst", QImage::Format_Mono},
        HoldingCase{"OneBitLsbFirst", QImage::Format_MonoLSB},
        HoldingCase{"Palette", QImage::Format_Indexed8}, HoldingCase{"Gray8", QImage::Format_Grayscale8},
        HoldingCase{"Gray16", QImage::Format_Grayscale16}, HoldingCase{"Rgb565", QImage::Format_RGB16},
        HoldingCase{"Rgb888", QImage::Format_RGB888}, HoldingCase{"Rgb32", QImage::Format_RGB32},
        HoldingCase{"Argb32", QImage::Format_ARGB32},
        HoldingCase{"Argb32Premultiplied", QImage::Format_ARGB32_Premultiplied},
        HoldingCase{"Rgbx8888", QImage::Format_RGBX8888}, HoldingCase{"Rgba64", QImage::Format_RGBA64},
        HoldingCase{"Rgbx64", QImage::Format_RGBX64}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(MakeGrayPicture, ANullImageIsRefused) {
    EXPECT_THROW(MakeGrayPicture(QImage(), {}), std::invalid_argument);
}

struct ThresholdCase {
    const char* name;
    int threshold;
};

class RampThresholdTest : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(RampThresholdTest, LightsExactlyTheLevelsBelowTheThreshold) {
    // Every level once at least: pixel (x, y) has level x + 128 * (y % 2).
    QImage ramp(DisplayColumns, DisplayRows, QImage::Format_Grayscale8);
    for (int y = 0; y < DisplayRows; ++y) {
        for (int x = 0; x < DisplayColumns; ++x) {
            ramp.scanLine(y)[x] = static_cast<uchar>(x + 128 * (y % 2));
        }
    }
    const int threshold = GetParam().threshold;
    const PageBuffer pages = ToOneBit(MakeGrayPicture(ramp, {}), {false, threshold, Dither::None});
    EXPECT_EQ(Drawn(pages), Drawn(PagesWhere([&](int x, int y) { return x + 128 * (y % 2) < threshold; })));
    const PageBuffer inverted = ToOneBit(MakeGrayPicture(ramp, {}), {true, threshold, Dither::None});
    EXPECT_EQ(Drawn(inverted),
              Drawn(PagesWhere([&](int x, int y) { return 255 - (x + 128 * (y % 2)) < threshold; })));
}

INSTANTIATE_TEST_SUITE_P(AcrossTheRange, RampThresholdTest,
                         ::testing::Values(ThresholdCase{"Zero", 0}, ThresholdCase{"One", 1},
                                           ThresholdCase{"Hundred", 100}, ThresholdCase{"Default", 128},
                                           ThresholdCase{"Top", 255}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lcd::testing
