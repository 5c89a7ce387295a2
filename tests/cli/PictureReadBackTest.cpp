// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures lcdctl convert and --image write, read back by ImageMagick as other programs will read
// them.

#include <gtest/gtest.h>

#include "OutsideProgram.h"
#include "PictureProgramFixture.h"
#include "picture/ProgramRun.h"

namespace lcd::testing {
namespace {

struct Export {
    const char* name;
    const char* extension;
    bool throughImage;  // lcdctl --port none --image OUT init + image SOURCE, or lcdctl convert SOURCE OUT
};

class PictureReadBackTest : public PictureProgramFixture, public ::testing::WithParamInterface<Export> {};

TEST_P(PictureReadBackTest, IsTheDisplaysPictureLitBlack) {
    ASSERT_TRUE(ProgramInstalled("convert", "imagemagick"));
    const std::string out = scratch.Path(std::string("out") + GetParam().extension);
    const ProgramResult result = GetParam().throughImage
                                     ? Run({"--port", "none", "--image", out, "init", "+", "image", Source()})
                                     : Run({"convert", Source(), out});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadWithImageMagick(out, scratch.Root()), Blocks(SourceBlack));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PictureReadBackTest,
    ::testing::Values(Export{"ConvertPbm", ".pbm", false}, Export{"ConvertPng", ".png", false},
                      Export{"ConvertBmp", ".bmp", false}, Export{"ConvertXbm", ".xbm", false},
                      Export{"ImagePbm", ".pbm", true}, Export{"ImagePng", ".png", true},
                      Export{"ImageBmp", ".bmp", true}, Export{"ImageXbm", ".xbm", true}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lcd::testing
