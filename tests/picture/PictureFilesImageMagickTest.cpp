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

class ImageMagickReadBackTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ImageMagickReadBackTest, ReadsTheDisplayPictureLitBlack) {
    ASSERT_TRUE(ProgramInstalled("convert", "imagemagick"));
    ASSERT_TRUE(ProgramInstalled("identify", "imagemagick"));
    ScratchDirectory scratch;
    const std::string path = scratch.Path(std::string("picture") + GetParam());
    SavePictureFile(path, IrregularPages());

    const ProgramRun size = RunProgram("identify -format '%w %h' " + ShellQuoted(path));
    ASSERT_EQ(size.status, 0) << "identify could not read " << path;
    EXPECT_EQ(size.output, "128 64");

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

INSTANTIATE_TEST_SUITE_P(EveryPictureFormat, ImageMagickReadBackTest,
                         ::testing::Values(".xbm", ".pbm", ".bmp", ".png"),
                         [](const auto& row) { return std::string(row.param + 1); });

}  // namespace
}  // namespace lcd::testing
