// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/BitmapExport.h"

#include <gtest/gtest.h>

#include <vector>

#include "BitmapFiles.h"

namespace lcd::testing {
namespace {

std::vector<std::uint8_t> Bytes(const BMPFileBuffer& file) {
    return {file.begin(), file.end()};
}

PageBuffer Blank() {
    return PageBuffer{};
}

struct ExportCase {
    const char* name;
    PageBuffer pages;
    std::vector<std::uint8_t> file;  // written by hand: white is a 1 bit, rows bottom-up from 62
};

class BitmapExportTest : public ::testing::TestWithParam<ExportCase> {};

TEST_P(BitmapExportTest, WritesTheLayoutShowBMPReads) {
    EXPECT_EQ(Bytes(MakeBMPFile(GetParam().pages)), GetParam().file);
}

PageBuffer With(std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes) {
    PageBuffer pages = Blank();
    for (const auto& [index, value] : bytes) {
        pages.at(index) = value;
    }
    return pages;
}

// Display bytes: index page * 128 + column, bit k is row 8 * page + k. File: row r of the image at
// 62 + 16 * (63 - r), leftmost pixel in the top bit.
INSTANTIATE_TEST_SUITE_P(
    HandMade, BitmapExportTest,
    ::testing::Values(ExportCase{"BlankIsAllWhite", Blank(), MonochromeFile(0xFF)},
                      ExportCase{"AllLitIsAllBlack",
                                 [] {
                                     PageBuffer pages;
                                     pages.fill(0xFF);
                                     return pages;
                                 }(),
                                 MonochromeFile(0x00)},
                      ExportCase{"TopLeftPixel", With({{0, 0x01}}), MonochromeFile(0xFF, {{1070, 0x7F}})},
                      ExportCase{"TopRightPixel", With({{127, 0x01}}), MonochromeFile(0xFF, {{1085, 0xFE}})},
                      ExportCase{"BottomLeftPixel", With({{896, 0x80}}), MonochromeFile(0xFF, {{62, 0x7F}})},
                      // Row 10 is bit 2 of page 1; columns 17-22 lie in byte 2 of file row 53 (offset 912).
                      ExportCase{"SixPixelsOfRowTen",
                                 With({{128 + 17, 0x04},
                                       {128 + 18, 0x04},
                                       {128 + 19, 0x04},
                                       {128 + 20, 0x04},
                                       {128 + 21, 0x04},
                                       {128 + 22, 0x04}}),
                                 MonochromeFile(0xFF, {{912, 0x81}})}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(BitmapExport, ShowBMPGivesBackTheSamePages) {
    // Every byte different, so a pixel moved anywhere shows.
    PageBuffer pages;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        pages[i] = static_cast<std::uint8_t>(i * 37 + i / 128);
    }
    BitmapImport import;
    import.BMPFileBuffer = MakeBMPFile(pages);
    import.ConvertBMPToPages();
    EXPECT_EQ(import.BMPPageBuffer, pages);
    const std::optional<BitmapShape> shape = ReadBitmapShape(import.BMPFileBuffer);
    ASSERT_TRUE(shape.has_value());
    EXPECT_TRUE(MatchesDisplayLayout(*shape));
}

}  // namespace
}  // namespace lcd::testing
