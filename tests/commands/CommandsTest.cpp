// SPDX-License-Identifier: GPL-3.0-or-later
// The commands on a bus whose writes reach both a recorder and the module model, checked by their port
// traffic and by what the module then shows.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BusFixture.h"
#include "ScratchDirectory.h"
#include "bus/ControllerAddressing.h"
#include "commands/Commands.h"
#include "module/ModuleModel.h"
#include "picture/BitmapFiles.h"
#include "picture/BitmapImport.h"
#include "picture/GrayPicture.h"

namespace lcd::testing {
namespace {

class CommandsTest : public BusFixture {
  protected:
    CommandsTest() { pins.Attach(module); }

    // The byte of one page and column as the module shows it: bit k lit for row 8 * page + k.
    std::uint8_t Shown(int page, int column) const {
        const ModuleSnapshot snapshot = module.Snapshot();
        std::uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
            byte |= snapshot.PixelOn(column, page * 8 + bit) ? (1u << bit) : 0u;
        }
        return byte;
    }

    std::vector<std::uint8_t> ShownPage(int page, int from, int count) const {
        std::vector<std::uint8_t> bytes;
        for (int column = from; column < from + count; ++column) {
            bytes.push_back(Shown(page, column));
        }
        return bytes;
    }

    bool PageBlankOutside(int page, int from, int to) const {
        for (int column = 0; column < 128; ++column) {
            if ((column < from || column > to) && Shown(page, column) != 0) {
                return false;
            }
        }
        return true;
    }

    ModuleModel module;
};

// Write counts worked out by hand: an instruction to both halves is 10 writes, a data byte 4; a page of a
// whole-screen transfer is its page and column instructions (20) and 128 bytes (512), 532 in all.
TEST_F(CommandsTest, EachCommandMakesTheWritesItsProgressCountsOn) {
    struct Row {
        const char* name;
        std::uint64_t expected;
        std::uint64_t writes;
    };
    // Initialize LCD: display on (10), Clear (10 + 8 * 532), five banner lines each addressed (20) and
    // six columns a character (24) for 12 + 4 * 13 = 64 characters.
    // Test: per page, 128 steps of two addressed glyphs (40) and 1240 glyph bytes cut at the edge.
    const Row rows[] = {
        {"Initialize LCD", InitLCDSteps(), 10 + 10 + 8 * 532 + 5 * 20 + 64 * 24},
        {"Clear Display", ClearDisplaySteps(), 10 + 8 * 532},
        {"a whole screen", WholeScreenSteps(), 8 * 532},
        {"Test", TestSteps(), 8 * (128 * 40 + 1240 * 4)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.expected, row.writes) << row.name;
    }

    const auto writesOf = [this](auto command) {
        recorder.writes.clear();
        command();
        return recorder.writes.size();
    };
    EXPECT_EQ(writesOf([this] { InitLCD(bus); }), rows[0].writes);
    EXPECT_EQ(writesOf([this] { ClearDisplay(bus); }), rows[1].writes);
    EXPECT_EQ(writesOf([this] { DrawPicture(bus); }), rows[2].writes);
    TestProgress progress;
    EXPECT_EQ(writesOf([&] { RunTest(bus, stop, progress, std::chrono::milliseconds(0)); }), rows[3].writes);
}

TEST_F(CommandsTest, InitializeLcdSwitchesOnClearsAndDrawsTheBanner) {
    InitLCD(bus);
    const ModuleSnapshot snapshot = module.Snapshot();
    EXPECT_TRUE(snapshot.controllers[0].displayOn);
    EXPECT_TRUE(snapshot.controllers[1].displayOn);
    // "PrintLCDText" streamed from column 0: P, then its blank sixth column, then r.
    EXPECT_EQ(ShownPage(0, 0, 12), (std::vector<std::uint8_t>{0x7F, 0x09, 0x09, 0x09, 0x06, 0x00, 0x7C, 0x08,
                                                              0x04, 0x04, 0x08, 0x00}));
    EXPECT_TRUE(PageBlankOutside(0, 0, 71));
    // "SetLCDXY(2,6)" from cell 2 of page 6: S at column 12.
    EXPECT_EQ(ShownPage(6, 12, 5), (std::vector<std::uint8_t>{0x46, 0x49, 0x49, 0x49, 0x31}));
    EXPECT_TRUE(PageBlankOutside(6, 12, 89));
    for (const int page : {4, 5, 7}) {
        EXPECT_TRUE(PageBlankOutside(page, 128, 128)) << "page " << page;
    }
}

TEST_F(CommandsTest, WriteTextDrawsEachMemoLineOnItsPageWithoutClearing) {
    LCDDisplayOn(bus);
    ClearDisplay(bus);
    WriteText(bus, {"Memo1"}, false);
    // Large-font M: 8 columns at 0-7, and the line ends at column 39.
    EXPECT_NE(Shown(0, 0), 0);
    EXPECT_TRUE(PageBlankOutside(0, 0, 39));

    WriteText(bus, {"", "AB"}, true);
    EXPECT_EQ(ShownPage(1, 0, 11),
              (std::vector<std::uint8_t>{0x7E, 0x11, 0x11, 0x11, 0x7E, 0x00, 0x7F, 0x49, 0x49, 0x49, 0x36}));
    EXPECT_NE(Shown(0, 0), 0) << "an empty memo line leaves its page alone";
}

TEST_F(CommandsTest, TestLeavesEveryPageBlank) {
    LCDDisplayOn(bus);
    DrawPicture(bus);
    ASSERT_FALSE(PageBlankOutside(3, 128, 128));
    TestProgress progress;
    RunTest(bus, stop, progress, std::chrono::milliseconds(0));
    for (int page = 0; page < 8; ++page) {
        EXPECT_TRUE(PageBlankOutside(page, 128, 128)) << "page " << page;
    }
    EXPECT_EQ(progress.page, 7);
    EXPECT_EQ(progress.step, 127);
}

TEST_F(CommandsTest, ShowBmpLightsTheFilesBlackPixels) {
    // All white but the top-left pixel (offset 1070, the top row's first byte) and the bottom row.
    std::vector<std::uint8_t> file = MonochromeFile(0xFF, {{1070, 0x7F}});
    for (std::size_t i = 62; i < 78; ++i) {
        file[i] = 0x00;
    }
    BMPFileBuffer bytes{};
    std::copy(file.begin(), file.end(), bytes.begin());
    BitmapImport bitmap;
    LCDDisplayOn(bus);
    ShowBMPOnDisplay(bus, bitmap, bytes, file.size());
    EXPECT_EQ(Shown(0, 0), 0x01);
    EXPECT_EQ(Shown(0, 1), 0x00);
    EXPECT_EQ(Shown(7, 64), 0x80);
    EXPECT_TRUE(PageBlankOutside(3, 128, 128));
}

// A converted picture goes out exactly as Show BMP sends its picture: the same bus writes for the same
// pixels.
TEST_F(CommandsTest, ShowPictureSendsItsPixelsWithShowBmpsOwnWrites) {
    // Lit: the top left pixel (black) and (64, 8) (gray 100, below the threshold); (127, 63) is gray 200
    // and stays unlit, as does the white rest.
    GrayPicture gray;
    gray.level.fill(255);
    gray.inPicture.fill(true);
    gray.level[0] = 0;
    gray.level[8 * 128 + 64] = 100;
    gray.level[63 * 128 + 127] = 200;
    // The same two pixels black in a bitmap: row y is stored at PixelStart + (63 - y) * 16, the leftmost
    // pixel in the top bit, palette entry 0 black.
    const std::vector<std::uint8_t> file =
        MonochromeFile(0xFF, {{PixelStart + 63 * 16, 0x7F}, {PixelStart + (63 - 8) * 16 + 8, 0x7F}});
    BMPFileBuffer bytes{};
    std::copy(file.begin(), file.end(), bytes.begin());
    BitmapImport bitmap;
    LCDDisplayOn(bus);
    recorder.writes.clear();
    ShowBMPOnDisplay(bus, bitmap, bytes, file.size());
    const std::vector<PortWrite> bmpWrites = recorder.writes;
    ClearDisplay(bus);

    recorder.writes.clear();
    ShowPictureOnDisplay(bus, gray, {});
    ASSERT_EQ(recorder.writes.size(), bmpWrites.size());
    EXPECT_TRUE(recorder.writes == bmpWrites);
    EXPECT_EQ(Shown(0, 0), 0x01);
    EXPECT_EQ(Shown(1, 64), 0x01);
    EXPECT_EQ(Shown(7, 127), 0x00);
    EXPECT_TRUE(PageBlankOutside(0, 0, 0));
    EXPECT_TRUE(PageBlankOutside(1, 64, 64));

    // The tone is applied: inverted, the white rest is lit and the black corner is not.
    ShowPictureOnDisplay(bus, gray, PictureTone{.invert = true});
    EXPECT_EQ(Shown(0, 0), 0xFE);
    EXPECT_EQ(Shown(7, 127), 0xFF);
}

// A 3 x 10 canvas whose middle column is lit from top to bottom, the rest unlit.
GrayPicture MiddleColumnLit() {
    GrayPicture gray;
    gray.size = {3, 10};
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 3; ++column) {
            gray.inPicture[static_cast<std::size_t>(row * 3 + column)] = true;
            gray.level[static_cast<std::size_t>(row * 3 + column)] = column == 1 ? 0 : 255;
        }
    }
    return gray;
}

TEST_F(CommandsTest, APlacedPictureReachesOnlyThePagesItCoversAndKeepsTheirOtherRows) {
    LCDDisplayOn(bus);
    ClearDisplay(bus);
    // Everything lit first, so that what the placed picture leaves shows as lit.
    PageBuffer held{};
    held.fill(0xFF);
    WriteLCDPages(bus, held);

    // At 62,12 the canvas's rows 0-9 are display rows 12-21: page 1 from bit 4, page 2 to bit 5. Its
    // columns 62-64 cross from the left controller into the right one.
    recorder.writes.clear();
    ShowPlacedPicture(bus, MiddleColumnLit(), {}, {62, 12}, held);
    EXPECT_EQ(recorder.writes.size(), PlacedPictureSteps({3, 10}, {62, 12}));
    EXPECT_EQ(recorder.writes.size(), 2u * (20u + 3u * 4u));  // two pages of 3 bytes
    EXPECT_EQ(ShownPage(1, 61, 5), (std::vector<std::uint8_t>{0xFF, 0x0F, 0xFF, 0x0F, 0xFF}));
    EXPECT_EQ(ShownPage(2, 61, 5), (std::vector<std::uint8_t>{0xFF, 0xC0, 0xFF, 0xC0, 0xFF}));
    for (const int page : {0, 3, 7}) {
        EXPECT_EQ(ShownPage(page, 61, 5), std::vector<std::uint8_t>(5, 0xFF)) << "page " << page;
    }

    // A place off the display is refused before anything is sent.
    recorder.writes.clear();
    EXPECT_THROW(ShowPlacedPicture(bus, MiddleColumnLit(), {}, {126, 0}, held), std::invalid_argument);
    EXPECT_THROW(ShowPlacedPicture(bus, MiddleColumnLit(), {}, {0, 55}, held), std::invalid_argument);
    EXPECT_TRUE(recorder.writes.empty());
}

}  // namespace
}  // namespace lcd::testing
