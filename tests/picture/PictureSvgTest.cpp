// SPDX-License-Identifier: GPL-3.0-or-later
// SVG pictures, which Qt draws with its font database: this program creates the QGuiApplication that a
// caller decoding SVG must create (on the offscreen platform unless another is chosen).
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "PictureFixtures.h"
#include "picture/OneBit.h"
#include "picture/PictureConverter.h"

namespace lcd::testing {
namespace {

// 200 x 100: a black square on the left half, a word in black on the right.
const QByteArray SquareAndText = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">
  <rect x="0" y="0" width="100" height="100" fill="black"/>
  <text x="110" y="70" font-family="sans-serif" font-size="60" fill="black">Hi</text>
</svg>
)";

TEST(PictureSvg, IsDrawnAtTheSizeItTakesOnTheDisplayTextAndAll) {
    // Contained at 0.64: 128 x 64, the square exactly columns 0-63, drawn there rather than scaled, so its
    // edge stays sharp.
    const GrayPicture gray = DecodeGrayPicture(SquareAndText, "square.svg", {});
    for (int y = 0; y < DisplayRows; ++y) {
        EXPECT_EQ(gray.level[At(63, y)], 0) << "row " << y;
        EXPECT_EQ(gray.level[At(64, y)], 255) << "row " << y;
    }
    const PageBuffer pages = ToOneBit(gray, {});
    int textPixels = 0;
    for (int y = 0; y < DisplayRows; ++y) {
        for (int x = 64; x < DisplayColumns; ++x) {
            textPixels += IsLit(pages, x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(textPixels, 50) << "the text was not drawn:\n" << Drawn(pages);
    EXPECT_LT(textPixels, 64 * 64 / 2) << Drawn(pages);
}

}  // namespace
}  // namespace lcd::testing

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
