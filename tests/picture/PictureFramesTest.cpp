// SPDX-License-Identifier: GPL-3.0-or-later
// The frames of moving pictures: GIFs through Qt's reader and animated PNGs read here, each frame laid on
// the display like a still picture, with its own duration; damaged and oversized animations refused.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stop_token>

#include <memory>
#include <string>
#include <vector>

#include "AnimationFiles.h"
#include "PictureFixtures.h"
#include "picture/ApngFrames.h"
#include "picture/OneBit.h"
#include "picture/PictureConverter.h"
#include "picture/PictureError.h"
#include "picture/PictureFrames.h"

namespace lcd::testing {
namespace {

using std::chrono::milliseconds;
using ::testing::HasSubstr;

std::shared_ptr<const PictureFileBytes> InMemory(const QByteArray& bytes,
                                                 const std::string& name = "moving") {
    return std::make_shared<const PictureFileBytes>(PictureFileBytes{name, bytes});
}

std::vector<TimedFrame> EveryFrame(FrameSource& frames) {
    std::vector<TimedFrame> all;
    while (std::optional<TimedFrame> frame = frames.Next()) {
        all.push_back(*frame);
    }
    return all;
}

// A 32 x 16 picture fitted to the display is enlarged four times: source pixel (x, y) is display pixels
// 4x-4x+3, 4y-4y+3.
PageBuffer Enlarged4(const std::function<bool(int, int)>& isBlack) {
    return PagesWhere([&](int x, int y) { return isBlack(x / 4, y / 4); });
}

// Frame k of the GIF below: a 4-pixel-wide bar at x = 8k.
bool Bar(int k, int x, int) {
    return x >= 8 * k && x < 8 * k + 4;
}

// Delays of 5, 0 and 30 hundredths: 50 ms, the usual 100 ms for a frame that says nothing, 300 ms.
QByteArray ThreeBarsGif() {
    return TwoColourAnimatedGif(32, 16,
                                {{[](int x, int y) { return Bar(0, x, y); }, 5},
                                 {[](int x, int y) { return Bar(1, x, y); }, 0},
                                 {[](int x, int y) { return Bar(2, x, y); }, 30}});
}

TEST(PictureFramesTest, AGifPlaysEachFrameLaidOnTheDisplayForItsOwnTime) {
    PictureFrames frames(InMemory(ThreeBarsGif()), PictureOptions{});
    ASSERT_EQ(frames.FrameCount(), 3u);
    const std::vector<TimedFrame> expected{
        {Enlarged4([](int x, int y) { return Bar(0, x, y); }), milliseconds(50)},
        {Enlarged4([](int x, int y) { return Bar(1, x, y); }), milliseconds(100)},
        {Enlarged4([](int x, int y) { return Bar(2, x, y); }), milliseconds(300)},
    };
    EXPECT_EQ(EveryFrame(frames), expected);
    EXPECT_EQ(frames.Next(), std::nullopt);
    frames.Rewind();
    EXPECT_EQ(EveryFrame(frames), expected) << "a second pass";
}

TEST(PictureFramesTest, EveryFrameIsConvertedWithTheStillPicturesOptions) {
    const QByteArray gif = TwoColourAnimatedGif(
        32, 16,
        {{[](int x, int y) { return Bar(0, x, y); }, 10}, {[](int x, int y) { return Bar(1, x, y); }, 10}});
    // Upside down and inverted: bar k lies at the right end of the picture's row, unlit, the rest lit.
    PictureOptions options;
    options.geometry.rotation = Rotation::Clockwise180;
    options.tone.invert = true;
    PictureFrames frames(InMemory(gif), options);
    const std::vector<TimedFrame> all = EveryFrame(frames);
    ASSERT_EQ(all.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(all[static_cast<std::size_t>(k)].pages,
                  Enlarged4([k](int x, int y) { return !Bar(k, 31 - x, 15 - y); }))
            << "frame " << k;
    }
}

TEST(PictureFramesTest, ANewChoiceOfOptionsAppliesFromTheNextFrame) {
    PictureFrames frames(InMemory(ThreeBarsGif()), PictureOptions{});
    ASSERT_EQ(frames.Next()->pages, Enlarged4([](int x, int y) { return Bar(0, x, y); }));
    PictureOptions inverted;
    inverted.tone.invert = true;
    frames.SetOptions(inverted);
    EXPECT_EQ(frames.Next()->pages, Enlarged4([](int x, int y) { return !Bar(1, x, y); }));
    PictureOptions mirrored;
    mirrored.geometry.flip = Flip::Horizontal;
    frames.SetOptions(mirrored);
    EXPECT_EQ(frames.Next()->pages, Enlarged4([](int x, int y) { return Bar(2, 31 - x, y); }));
    frames.Rewind();
    EXPECT_EQ(frames.Next()->pages, Enlarged4([](int x, int y) { return Bar(0, 31 - x, y); }))
        << "the options stay through a rewind";
}

TEST(PictureFramesTest, AFrameLaidOutIsItsGrayPictureBeforeTheTone) {
    PictureOptions options;
    options.tone.invert = true;  // not applied to the gray picture
    PictureFrames frames(InMemory(ThreeBarsGif()), options);
    frames.Next();
    const std::optional<LaidOutFrame> second = frames.NextLaidOut();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->duration, milliseconds(100));
    // Bar 1 covers source columns 8-11: display columns 32-47, black (0); every other pixel white (255).
    for (int x = 0; x < 128; ++x) {
        const std::size_t at = static_cast<std::size_t>(20 * 128 + x);
        EXPECT_EQ(second->gray.level[at], x >= 32 && x < 48 ? 0 : 255) << "column " << x;
        EXPECT_TRUE(second->gray.inPicture[at]) << "column " << x;
    }
}

TEST(PictureFramesTest, EveryFrameOfAMovingPictureIsConvertedForAFileThatKeepsThem) {
    PictureOptions inverted;
    inverted.tone.invert = true;
    const std::optional<std::vector<TimedFrame>> all =
        EveryFrameOfAMovingPicture(InMemory(ThreeBarsGif()), inverted);
    ASSERT_TRUE(all.has_value());
    const std::vector<TimedFrame> expected{
        {Enlarged4([](int x, int y) { return !Bar(0, x, y); }), milliseconds(50)},
        {Enlarged4([](int x, int y) { return !Bar(1, x, y); }), milliseconds(100)},
        {Enlarged4([](int x, int y) { return !Bar(2, x, y); }), milliseconds(300)},
    };
    EXPECT_EQ(*all, expected);
    const QImage still = TwoColourPicture(32, 16, [](int x, int) { return x < 4; });
    EXPECT_EQ(EveryFrameOfAMovingPicture(InMemory(Encoded(still, "PNG")), PictureOptions{}), std::nullopt);
}

// A save the window abandons (its dialog closed) stops between frames and gives no frames to write.
TEST(PictureFramesTest, MakingEveryFrameStopsWhenAbandoned) {
    std::stop_source abandon;
    abandon.request_stop();
    EXPECT_THROW(EveryFrameOfAMovingPicture(InMemory(ThreeBarsGif()), PictureOptions{}, abandon.get_token()),
                 FramesAbandoned);
}

TEST(PictureFramesTest, AStillPictureIsOneFrameOfTheUsualLength) {
    const QImage picture = TwoColourPicture(32, 16, [](int x, int) { return x < 4; });
    PictureFrames frames(InMemory(Encoded(picture, "PNG")), PictureOptions{});
    ASSERT_EQ(frames.FrameCount(), 1u);
    const std::vector<TimedFrame> expected{{Enlarged4([](int x, int) { return x < 4; }), milliseconds(100)}};
    EXPECT_EQ(EveryFrame(frames), expected);
}

TEST(PictureFramesTest, AGifWithAFrameCutShortIsRefusedThoughItsFirstFrameIsWhole) {
    const QByteArray gif = TwoColourAnimatedGif(
        32, 16,
        {{[](int x, int y) { return Bar(0, x, y); }, 10}, {[](int x, int y) { return Bar(1, x, y); }, 10}});
    // Half of the second frame's data is missing. A still picture of its first frame is refused as its frames
    // are: one answer for every use of the file.
    const QByteArray cut = gif.left(gif.size() - 100);
    const std::string message = "'cut.gif' ends before its last frame does: the file is cut short";
    try {
        DecodeGrayPicture(cut, "cut.gif", {});
        FAIL() << "decoded";
    } catch (const PictureError& error) {
        EXPECT_EQ(error.what(), message);
    }
    try {
        PictureFrames frames(InMemory(cut, "cut.gif"), PictureOptions{});
        FAIL() << "opened";
    } catch (const PictureError& error) {
        EXPECT_EQ(error.what(), message);
    }
}

TEST(PictureFramesTest, AnAnimationOfTooManyFramesIsRefusedBeforeAnyIsDecoded) {
    std::vector<GifFrame> many(MaxAnimationFrames + 1, GifFrame{[](int, int) { return true; }, 10});
    const QByteArray gif = TwoColourAnimatedGif(1, 1, many);
    try {
        PictureFrames frames(InMemory(gif, "long.gif"), PictureOptions{});
        FAIL() << "opened";
    } catch (const PictureError& error) {
        EXPECT_STREQ(error.what(), "'long.gif' has 10001 frames; animations of over 10000 are refused");
    }
    many.pop_back();
    EXPECT_EQ(PictureFrames(InMemory(TwoColourAnimatedGif(1, 1, many)), PictureOptions{}).FrameCount(),
              MaxAnimationFrames);
}

// A GIF of one-pixel frames on a 10000 x 10000 screen: each frame is laid out whole, 100 megapixels.
QByteArray OnePixelFramesOnAHugeScreen(int frames) {
    QByteArray gif;
    AppendGifHeader(gif, 10000, 10000);
    for (int i = 0; i < frames; ++i) {
        AppendGifImage(gif, 1, 1, [](int, int) { return true; });
    }
    return gif + ";";
}

// 2000 megapixels in all are laid out in seconds; the first 10,000 frames of 100 megapixels would take half
// an hour.
TEST(PictureFramesTest, AnAnimationOfOverTwoThousandMegapixelsInAllIsRefusedBeforeAnyIsDecoded) {
    EXPECT_EQ(PictureFrames(InMemory(OnePixelFramesOnAHugeScreen(20)), PictureOptions{}).FrameCount(), 20u);
    try {
        PictureFrames frames(InMemory(OnePixelFramesOnAHugeScreen(21), "pixels.gif"), PictureOptions{});
        FAIL() << "opened";
    } catch (const PictureError& error) {
        EXPECT_STREQ(error.what(),
                     "'pixels.gif' has 21 frames of 10000 x 10000, 2100 megapixels in all; "
                     "animations of over 2000 are refused");
    }
}

// --- animated WebP ---

// Qt's WebP reader makes the canvas, 6000 x 6000 here (144 MB), as it reads the header. Qt's limit is
// raised once a process; CTest runs each test in a process of its own, in which this is the first picture
// decoded, as in a face that opens it first.
TEST(PictureFramesTest, AnAnimatedWebpOfACanvasOverQtsDefaultLimitIsEveryFrameWhereverItIsOpened) {
    const QByteArray webp = AnimatedWebp({6000, 6000}, {Cells({"B"}), Cells({"W"})});
    EXPECT_EQ(PictureFrames(InMemory(webp), PictureOptions{}).FrameCount(), 2u);
    const std::optional<std::vector<TimedFrame>> frames = EveryFrameOfAMovingPicture(InMemory(webp), {});
    ASSERT_TRUE(frames.has_value());
    EXPECT_EQ(frames->size(), 2u);
    EXPECT_NO_THROW(DecodeGrayPicture(webp, "large.webp", {}));
}

// --- animated PNG ---

// A 4 x 2 canvas fitted to the display is enlarged 32 times: cell (x, y) is a 32 x 32 block.
PageBuffer Blocks(const std::vector<std::string>& litRows) {
    return PagesWhere([&](int x, int y) {
        return litRows[static_cast<std::size_t>(y / 32)][static_cast<std::size_t>(x / 32)] == '#';
    });
}

// Four frames that use every dispose and blend operation, worked out by hand (B black, W white,
// T transparent, which the display shows as white):
//   1 the default image, whole:           B W B W / W B W B
//   2 [B T] at (1, 0), over:              B B B W / W B W B   then its area cleared: B T T W / W B W B
//   3 [B W] at (2, 1), source:            B T T W / W B B W   then its area put back: B T T W / W B W B
//   4 [T] at (0, 0), source:              T T T W / W B W B
std::vector<ApngFrame> EveryOperation() {
    return {
        {Cells({"BWBW", "WBWB"}), {0, 0}, 1, 10, ApngDispose::None, ApngBlend::Source},
        {Cells({"BT"}), {1, 0}, 25, 1000, ApngDispose::Background, ApngBlend::Over},
        {Cells({"BW"}), {2, 1}, 3, 0, ApngDispose::Previous, ApngBlend::Source},
        {Cells({"T"}), {0, 0}, 0, 0, ApngDispose::None, ApngBlend::Source},
    };
}

TEST(ApngTest, FramesAreLaidOnTheCanvasWithTheirDisposeAndBlendOperations) {
    const QByteArray apng = PngFile(ApngChunks({4, 2}, EveryOperation()));
    PictureFrames frames(InMemory(apng), PictureOptions{});
    ASSERT_EQ(frames.FrameCount(), 4u);
    // Delays 1/10 s, 25/1000 s, 3/100 s (a zero denominator means hundredths), and none (the usual 100 ms).
    const std::vector<TimedFrame> expected{
        {Blocks({"#.#.", ".#.#"}), milliseconds(100)},
        {Blocks({"###.", ".#.#"}), milliseconds(25)},
        {Blocks({"#...", ".##."}), milliseconds(30)},
        {Blocks({"....", ".#.#"}), milliseconds(100)},
    };
    EXPECT_EQ(EveryFrame(frames), expected);
    frames.Rewind();
    EXPECT_EQ(EveryFrame(frames), expected) << "a second pass starts on a transparent canvas";
}

TEST(ApngTest, ADefaultImageWithoutFrameControlIsNoFrame) {
    const QByteArray apng =
        PngFile(ApngChunks({4, 2},
                           {{Cells({"WWWW", "BBBB"}), {0, 0}},
                            {Cells({"BB"}), {0, 0}, 1, 10, ApngDispose::None, ApngBlend::Over}},
                           Cells({"BBBB", "BBBB"})));
    PictureFrames frames(InMemory(apng), PictureOptions{});
    const std::vector<TimedFrame> all = EveryFrame(frames);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].pages, Blocks({"....", "####"}));
    EXPECT_EQ(all[1].pages, Blocks({"##..", "####"}));
    // Qt's own reader shows the default image, as any program that knows no animation does.
    EXPECT_EQ(ToOneBit(DecodeGrayPicture(apng, "apng", {}), PictureTone{}), Blocks({"####", "####"}));
}

TEST(ApngTest, AnIndexedAnimationKeepsItsPaletteAndTransparencyInEveryFrame) {
    QImage first(4, 2, QImage::Format_Indexed8);
    first.setColorTable({qRgba(0, 0, 0, 255), qRgba(255, 255, 255, 255), qRgba(0, 0, 0, 0)});
    first.fill(1);
    first.setPixel(0, 0, 0);
    QImage second(2, 1, QImage::Format_Indexed8);
    second.setColorTable(first.colorTable());
    second.setPixel(0, 0, 2);  // transparent over the white below
    second.setPixel(1, 0, 0);
    const QByteArray apng = PngFile(
        ApngChunks({4, 2}, {{first, {0, 0}}, {second, {2, 1}, 1, 10, ApngDispose::None, ApngBlend::Over}}));
    PictureFrames frames(InMemory(apng), PictureOptions{});
    const std::vector<TimedFrame> all = EveryFrame(frames);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].pages, Blocks({"#...", "...."}));
    EXPECT_EQ(all[1].pages, Blocks({"#...", "...#"}));
}

struct DamagedApng {
    const char* name;
    std::function<void(std::vector<PngChunk>&)> damage;
    const char* message;
};

// The chunks of EveryOperation: IHDR, acTL, fcTL 0, IDAT, fcTL 1, fdAT 2, fcTL 3, fdAT 4, fcTL 5, fdAT 6,
// IEND.
constexpr std::size_t SecondFrameData = 5;

class DamagedApngTest : public ::testing::TestWithParam<DamagedApng> {};

TEST_P(DamagedApngTest, IsRefusedWhenOpenedWithTheReason) {
    std::vector<PngChunk> chunks = ApngChunks({4, 2}, EveryOperation());
    ASSERT_EQ(chunks[SecondFrameData].type, "fdAT");
    GetParam().damage(chunks);
    QByteArray apng = PngFile(chunks);
    if (std::string(GetParam().name) == "CutShort") {
        apng.chop(30);
    } else if (std::string(GetParam().name) == "CrcWrong") {
        apng[apng.indexOf("fdAT") + 8] = static_cast<char>(apng[apng.indexOf("fdAT") + 8] ^ 0x01);
    }
    try {
        PictureFrames frames(InMemory(apng, "bad.png"), PictureOptions{});
        FAIL() << "opened";
    } catch (const PictureError& error) {
        EXPECT_THAT(error.what(), HasSubstr(GetParam().message));
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryDamage, DamagedApngTest,
    ::testing::Values(
        DamagedApng{"CutShort", [](auto&) {},
                    "'bad.png' ends before its picture does: the file is cut short"},
        DamagedApng{"CrcWrong", [](auto&) {},
                    "'bad.png' is a damaged animated PNG: the fdAT chunk's CRC does not match its content"},
        DamagedApng{"OutOfSequence", [](auto& chunks) { chunks[SecondFrameData].data[3] = 7; },
                    "its frame chunks are out of sequence"},
        DamagedApng{"FramesMissing",
                    [](auto& chunks) { chunks.erase(chunks.begin() + 8, chunks.begin() + 10); },
                    "it declares 4 frames but holds 3"},
        DamagedApng{"NoData",
                    [](auto& chunks) {
                        chunks.erase(chunks.begin() + SecondFrameData);
                        for (std::size_t i = SecondFrameData; i + 1 < chunks.size(); ++i) {
                            chunks[i].data[3] =
                                static_cast<char>(chunks[i].data[3] - 1);  // keep the sequence
                        }
                    },
                    "frame 2 has no image data"},
        DamagedApng{"Outside", [](auto& chunks) { chunks[SecondFrameData - 1].data[15] = 3; },  // x 3, 2 wide
                    "frame 2 lies outside the picture"},
        DamagedApng{"UnknownDispose", [](auto& chunks) { chunks[SecondFrameData - 1].data[24] = 3; },
                    "frame 2 has an unknown dispose or blend operation"},
        DamagedApng{"TooManyFrames",
                    [](auto& chunks) { chunks[1].data = BigEndian32(10'001) + BigEndian32(0); },
                    "'bad.png' has 10001 frames; animations of over 10000 are refused"}),
    [](const auto& row) { return std::string(row.param.name); });

// A 10000 x 10000 canvas at 16 bits a sample whose second frame covers all but its top row: that frame
// decoded takes 10000 * 9999 * 8 = 799,920,000 bytes, beside the canvas's 400,000,000. (The first, which
// replaces the canvas whole, takes its 800,000,000 alone.)
TEST(ApngTest, AnAnimationThatWouldNeedOver800MegabytesToLayOutIsRefusedBeforeAnyIsDecoded) {
    std::vector<PngChunk> chunks = ApngChunks({4, 2}, EveryOperation());
    chunks[0].data.replace(0, 9, BigEndian32(10000) + BigEndian32(10000) + QByteArray(1, 16));
    chunks[2].data.replace(4, 8, BigEndian32(10000) + BigEndian32(10000));  // the first frame fills it
    chunks[SecondFrameData - 1].data.replace(
        4, 16, BigEndian32(10000) + BigEndian32(9999) + BigEndian32(0) + BigEndian32(1));
    try {
        PictureFrames frames(InMemory(PngFile(chunks), "large.png"), PictureOptions{});
        FAIL() << "opened";
    } catch (const PictureError& error) {
        EXPECT_STREQ(error.what(),
                     "'large.png' would need 1199 MB to lay out its frames; animated PNGs that need "
                     "over 800 MB are refused");
    }
}

TEST(ApngTest, AnAnimationOfOverTwoThousandMegapixelsInAllIsRefusedBeforeAnyIsDecoded) {
    // A one-pixel default image that is no frame, stretched to say 10000 x 10000, and 21 one-pixel frames.
    const std::vector<ApngFrame> frames(21, ApngFrame{Cells({"B"}), {0, 0}});
    std::vector<PngChunk> chunks = ApngChunks({10000, 10000}, frames, Cells({"W"}));
    try {
        PictureFrames opened(InMemory(PngFile(chunks), "pixels.png"), PictureOptions{});
        FAIL() << "opened";
    } catch (const PictureError& error) {
        EXPECT_STREQ(error.what(),
                     "'pixels.png' has 21 frames of 10000 x 10000, 2100 megapixels in all; "
                     "animations of over 2000 are refused");
    }
}

TEST(ApngTest, APngWithoutAnimationControlIsLeftToQtsReader) {
    const QByteArray still = Encoded(Cells({"BWBW", "WBWB"}), "PNG");
    EXPECT_FALSE(ApngFrames::Open(still, "still.png").has_value());
    EXPECT_FALSE(ApngFrames::Open(still.left(40), "cut.png").has_value()) << "Qt's reader judges a cut still";
    EXPECT_FALSE(ApngFrames::Open(QByteArray("GIF89a"), "a.gif").has_value());
}

}  // namespace
}  // namespace lcd::testing
