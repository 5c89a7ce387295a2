// SPDX-License-Identifier: GPL-3.0-or-later
// PNG read a row at a time into the layout: the same display picture as the picture decoded whole, in every
// geometry; the checks a damaged file meets on the way (CRCs, the compressed data); and a stop between rows.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "AnimationFiles.h"
#include "PictureFixtures.h"
#include "picture/GrayPicture.h"
#include "picture/GrayRows.h"
#include "picture/PictureConverter.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureError.h"
#include "picture/PngRows.h"

namespace lcd::testing {
namespace {

// Levels that change from pixel to pixel in both directions, with a soft alpha in one corner, so that any
// row or column taken for another, or any weight misplaced, changes the display picture.
QImage Shaded(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int level = (x * 37 + y * 91 + (x * y) % 23) % 256;
            const int alpha = x < width / 4 && y < height / 4 ? 255 - (x + y) % 200 : 255;
            image.setPixel(x, y, qRgba(level, (level * 3) % 256, 255 - level, alpha));
        }
    }
    return image;
}

struct LayoutCase {
    const char* name;
    int width;
    int height;
    PictureGeometry geometry;
};

class StreamedLayout : public ::testing::TestWithParam<LayoutCase> {};

// Rows handed over one at a time give what the whole picture gives, to the level.
TEST_P(StreamedLayout, IsTheWholePicturesLayout) {
    const QImage picture = Shaded(GetParam().width, GetParam().height);
    GrayRows rows(picture);
    int next = 0;
    const GrayPicture streamed = MakeGrayPicture(
        {picture.width(), picture.height()},
        [&](std::uint8_t* levels) { rows.Read(next++, 0, picture.width(), levels); }, GetParam().geometry);
    EXPECT_EQ(next, picture.height()) << "every row is read once";
    EXPECT_EQ(streamed, MakeGrayPicture(picture, GetParam().geometry));
}

INSTANTIATE_TEST_SUITE_P(
    Geometries, StreamedLayout,
    ::testing::Values(
        LayoutCase{"Smaller", 700, 300, {}},
        LayoutCase{"CoverTurned", 500, 900, {Rotation::Clockwise90, Flip::None, Fit::Cover}},
        LayoutCase{"StretchFlipped", 301, 77, {Rotation::Clockwise180, Flip::Vertical, Fit::Stretch}},
        LayoutCase{"NoneCut", 400, 100, {Rotation::Clockwise270, Flip::Horizontal, Fit::None}},
        LayoutCase{"WholeEnlargement", 32, 16, {}},
        LayoutCase{"BilinearEnlargement", 50, 30, {Rotation::None, Flip::Horizontal, Fit::Cover}},
        LayoutCase{"OneRow", 640, 1, {Rotation::None, Flip::None, Fit::Stretch}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(StreamedLayout, APictureOfNoPixelsIsRefused) {
    EXPECT_THROW(MakeGrayPicture({0, 10}, [](std::uint8_t*) {}, {}), std::invalid_argument);
}

// A PNG file: through the converter it is streamed, and gives what Qt's decoding of it gives.
TEST(PngRows, AFileGivesWhatQtsWholeDecodingGives) {
    const QByteArray png = Encoded(Shaded(300, 200), "png");
    const PictureGeometry turned{Rotation::Clockwise90, Flip::None, Fit::Contain};
    QImage whole;
    ASSERT_TRUE(whole.loadFromData(png, "png"));
    ASSERT_NE(PictureDecoder::FromBytes(png, "s.png").StreamedPngRows(), nullptr);
    EXPECT_EQ(DecodeGrayPicture(png, "s.png", turned), MakeGrayPicture(whole, turned));
}

// Each chunk's CRC is checked as libpng checks it for Qt: a damaged picture is an error, a damaged note
// (an ancillary chunk) is dropped and the picture shown; damaged compressed data is an error too.
struct DamageCase {
    const char* name;
    std::function<QByteArray(std::vector<PngChunk>)> damage;  // the chunks of a good file, a text note second
    bool shown;          // the picture is shown as it is, or else refused
    std::string reason;  // the refusal's reason: libspng's words, or empty where they depend on the damage
};

QByteArray WithCrcBroken(const std::vector<PngChunk>& chunks, const std::string& type) {
    QByteArray png = PngFile(chunks);
    qsizetype at = 8;
    for (const PngChunk& chunk : chunks) {
        if (chunk.type == type) {
            const qsizetype crcAt = at + 8 + chunk.data.size();
            png[crcAt] = static_cast<char>(png[crcAt] ^ 0x55);
            break;
        }
        at += 12 + chunk.data.size();
    }
    return png;
}

class DamagedPng : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedPng, IsRefusedOrShownAsLibpngWouldHaveIt) {
    const QImage picture = Shaded(120, 90);
    std::vector<PngChunk> chunks = ChunksOf(Encoded(picture, "png"));
    ASSERT_EQ(chunks.front().type, "IHDR");
    chunks.insert(chunks.begin() + 1, PngChunk{"tEXt", QByteArray("Comment\0a note", 14)});
    const QByteArray damaged = GetParam().damage(chunks);
    ASSERT_NE(PictureDecoder::FromBytes(damaged, "d.png").StreamedPngRows(), nullptr);
    if (GetParam().shown) {
        EXPECT_EQ(DecodeGrayPicture(damaged, "d.png", {}), MakeGrayPicture(picture, {}));
        return;
    }
    try {
        DecodeGrayPicture(damaged, "d.png", {});
        FAIL() << "no error";
    } catch (const PictureError& error) {
        EXPECT_TRUE(
            std::string(error.what()).starts_with("'d.png' could not be decoded: " + GetParam().reason))
            << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedPng,
    ::testing::Values(DamageCase{"NoteCrc", [](auto chunks) { return WithCrcBroken(chunks, "tEXt"); }, true,
                                 ""},
                      DamageCase{"PictureCrc", [](auto chunks) { return WithCrcBroken(chunks, "IDAT"); },
                                 false, "invalid chunk checksum"},
                      DamageCase{"CompressedData",
                                 [](auto chunks) {
                                     for (PngChunk& chunk : chunks) {
                                         if (chunk.type == "IDAT") {
                                             chunk.data[chunk.data.size() / 2] =
                                                 static_cast<char>(chunk.data[chunk.data.size() / 2] ^ 0x7F);
                                         }
                                     }
                                     return PngFile(chunks);
                                 },
                                 false, ""}),
    [](const auto& row) { return std::string(row.param.name); });

// A face that no longer wants the picture stops it between two rows.
TEST(PngRows, AStopBetweenRowsAbandonsTheReading) {
    const QByteArray png = Encoded(Shaded(64, 40), "png");
    std::stop_source stop;
    PictureDecoder decoder = PictureDecoder::FromBytes(png, "s.png", stop.get_token());
    const std::unique_ptr<PngRows> rows = decoder.StreamedPngRows();
    ASSERT_NE(rows, nullptr);
    std::vector<std::uint8_t> levels(64);
    rows->Next(levels.data());
    stop.request_stop();
    EXPECT_THROW(rows->Next(levels.data()), FramesAbandoned);
}

}  // namespace
}  // namespace lcd::testing
