// SPDX-License-Identifier: GPL-3.0-or-later
// Each picture file read back by ImageMagick, as other programs will read it.
#include <gtest/gtest.h>

#include <string>

#include "OutsideProgram.h"
#include "PictureFixtures.h"
#include "ProgramRun.h"
#include "ScratchDirectory.h"
#include "picture/PictureFiles.h"

namespace lcd::testing {
namespace {

// Each test of this suite runs once per picture extension, and GetParam() gives that extension
// with its leading dot.
class ImageMagickReadBackTest : public ::testing::TestWithParam<const char*> {};

// Writes the fixture pages to a file, reads its size and its pixels back through ImageMagick, and
// expects every lit pixel black (0) and every unlit one white (255).
TEST_P(ImageMagickReadBackTest, ReadsTheDisplayPictureLitBlack) {
    // The test stops here unless both ImageMagick tools are found, since every later step runs one
    // of them.
    ASSERT_TRUE(ProgramInstalled("convert", "imagemagick"));
    ASSERT_TRUE(ProgramInstalled("identify", "imagemagick"));
    ScratchDirectory scratch;
    const std::string path = scratch.Path(std::string("picture") + GetParam());
    SavePictureFile(path, IrregularPages());

    // The format string carries no newline, so the output is exactly the width, a space and the
    // height, and it can be compared whole.
    const ProgramRun size = RunProgram("identify -format '%w %h' " + ShellQuoted(path));
    ASSERT_EQ(size.status, 0) << "identify could not read " << path;
    EXPECT_EQ(size.output, "128 64");

    // gray:- sends raw 8-bit gray samples to standard output with no header, one byte per pixel,
    // so the byte count must equal the pixel count.
    const ProgramRun gray = RunProgram("convert " + ShellQuoted(path) + " -colorspace gray -depth 8 gray:-");
    ASSERT_EQ(gray.status, 0) << "convert could not read " << path;
    ASSERT_EQ(gray.output.size(), static_cast<std::size_t>(DisplayPixels));
    const PageBuffer pages = IrregularPages();
    for (int y = 0; y < DisplayRows; ++y) {
        for (int x = 0; x < DisplayColumns; ++x) {
            ASSERT_EQ(static_cast<unsigned char>(gray.output[At(x, y)]), IsLit(pages, x, y) ? 0 : 255)
                << "at " << x << ", " << y;
        }
    }
}

// The name generator skips the leading dot, so ".xbm" names its test "xbm", because test names may
// not hold a dot.
INSTANTIATE_TEST_SUITE_P(EveryPictureFormat, ImageMagickReadBackTest,
                         ::testing::Values(".xbm", ".pbm", ".bmp", ".png"),
                         [](const auto& row) { return std::string(row.param + 1); });

// A canvas whose width is no multiple of 8 or of 32, so that every format's row padding shows.
constexpr CanvasSize Icon{13, 10};

// Lights a scattered pattern: (0, 0) gives 0 % 5 = 0, lit, and (1, 0) gives 7 % 5 = 2, unlit. The
// corner (12, 9) is lit, so the last column and the last row are both checked.
bool IconLit(int x, int y) {
    return (x * 7 + y * 3) % 5 < 2 || (x == 12 && y == 9);
}

// Uses the display's page layout at the canvas width: byte (y / 8) * 13 + x, bit y % 8. For
// example, (12, 9) is byte 1 * 13 + 12 = 25, bit 1. Only the first 26 bytes can be set; the rest
// stay zero.
PageBuffer IconPages() {
    PageBuffer pages{};
    for (int y = 0; y < Icon.height; ++y) {
        for (int x = 0; x < Icon.width; ++x) {
            if (IconLit(x, y)) {
                pages[static_cast<std::size_t>((y / 8) * Icon.width + x)] |=
                    static_cast<std::uint8_t>(1U << (y % 8));
            }
        }
    }
    return pages;
}

TEST_P(ImageMagickReadBackTest, ReadsAPictureOfItsCanvasSizeLitBlack) {
    ASSERT_TRUE(ProgramInstalled("convert", "imagemagick"));
    ASSERT_TRUE(ProgramInstalled("identify", "imagemagick"));
    ScratchDirectory scratch;
    const std::string path = scratch.Path(std::string("icon") + GetParam());
    // The empty options and the Icon size make the file 13 x 10, not the display size.
    SavePictureFile(path, IconPages(), {}, Icon);

    const ProgramRun size = RunProgram("identify -format '%w %h' " + ShellQuoted(path));
    ASSERT_EQ(size.status, 0) << "identify could not read " << path;
    EXPECT_EQ(size.output, "13 10");

    const ProgramRun gray = RunProgram("convert " + ShellQuoted(path) + " -colorspace gray -depth 8 gray:-");
    ASSERT_EQ(gray.status, 0) << "convert could not read " << path;
    ASSERT_EQ(gray.output.size(), static_cast<std::size_t>(Icon.width * Icon.height));
    for (int y = 0; y < Icon.height; ++y) {
        for (int x = 0; x < Icon.width; ++x) {
            // The gray output is row-major at the canvas width, so pixel (x, y) is byte y * 13 +
            // x.
            ASSERT_EQ(static_cast<unsigned char>(gray.output[static_cast<std::size_t>(y * Icon.width + x)]),
                      IconLit(x, y) ? 0 : 255)
                << "at " << x << ", " << y;
        }
    }
}

}  // namespace
}  // namespace lcd::testing
