// SPDX-License-Identifier: GPL-3.0-or-later
// Animations as another program writes them: ImageMagick's optimised GIF and WebP, whose later frames are
// only the part that changed, laid by Qt's readers on the frames before them.
#include <gtest/gtest.h>

#include <QFile>
#include <memory>
#include <string>
#include <vector>

#include "OutsideProgram.h"
#include "PictureFixtures.h"
#include "ProgramRun.h"
#include "ScratchDirectory.h"
#include "picture/PictureFrames.h"

namespace lcd::testing {
namespace {

// Frame k: a black bar over x 4 + 20k to 13 + 20k, y 4 to 27 of a white 64 x 32 picture.
bool Bar(int k, int x, int y) {
    return x >= 4 + 20 * k && x <= 13 + 20 * k && y >= 4 && y <= 27;
}

// The durations a WebP file's frames say they last, read from its ANMF chunks.
std::vector<std::chrono::milliseconds> WebpDurations(const QByteArray& webp) {
    std::vector<std::chrono::milliseconds> durations;
    for (qsizetype at = 12; at + 8 <= webp.size();) {
        const auto byte = [&](qsizetype i) {
            return static_cast<std::uint32_t>(static_cast<std::uint8_t>(webp[i]));
        };
        const std::uint32_t length =
            byte(at + 4) | byte(at + 5) << 8 | byte(at + 6) << 16 | byte(at + 7) << 24;
        if (webp.mid(at, 4) == "ANMF") {
            durations.emplace_back(byte(at + 20) | byte(at + 21) << 8 | byte(at + 22) << 16);
        }
        at += 8 + length + (length & 1);
    }
    return durations;
}

class ImageMagickAnimationTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ImageMagickAnimationTest, EveryFrameIsTheWholePictureAtItsTime) {
    ASSERT_TRUE(ProgramInstalled("convert", "imagemagick"));
    ScratchDirectory scratch;
    const std::string path = scratch.Path(std::string("bars.") + GetParam());
    std::string command = "convert";
    for (int k = 0; k < 3; ++k) {
        command += " -delay " + std::to_string(10 * (k + 1)) +
                   " '(' -size 64x32 xc:white -fill black -draw 'rectangle " + std::to_string(4 + 20 * k) +
                   ",4 " + std::to_string(13 + 20 * k) + ",27' ')'";
    }
    command += " -loop 0 -layers Optimize -define webp:lossless=true " + ShellQuoted(path);
    ASSERT_EQ(RunProgram(command).status, 0) << command;

    const std::shared_ptr<const PictureFileBytes> file =
        std::make_shared<const PictureFileBytes>(ReadPlayedFile(path));
    PictureFrames frames(file, PictureOptions{});
    ASSERT_EQ(frames.FrameCount(), 3u);
    // ImageMagick 6 writes a GIF's delays as given; its WebP durations are its own, read from the file.
    const std::vector<std::chrono::milliseconds> durations =
        std::string(GetParam()) == "gif"
            ? std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(100),
                                                     std::chrono::milliseconds(200),
                                                     std::chrono::milliseconds(300)}
            : WebpDurations(file->bytes);
    ASSERT_EQ(durations.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const std::optional<TimedFrame> frame = frames.Next();
        ASSERT_TRUE(frame.has_value());
        // Enlarged twice to fit the display.
        EXPECT_EQ(frame->pages, PagesWhere([k](int x, int y) { return Bar(k, x / 2, y / 2); }))
            << "frame " << k;
        EXPECT_EQ(frame->duration, durations[static_cast<std::size_t>(k)]) << "frame " << k;
    }
    EXPECT_FALSE(frames.Next().has_value());
}

INSTANTIATE_TEST_SUITE_P(GifAndWebp, ImageMagickAnimationTest, ::testing::Values("gif", "webp"),
                         [](const auto& row) { return std::string(row.param); });

}  // namespace
}  // namespace lcd::testing
