// SPDX-License-Identifier: GPL-3.0-or-later
// Telling a cut JPEG, GIF or BMP from a whole one, on files written here.
#include "picture/PictureCompleteness.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>

#include "GifFile.h"
#include "PictureFixtures.h"

namespace lcd::testing {
namespace {

bool EndsEarly(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return EndsBeforeItsPicture(buffer);
}

QImage Stripes() {
    return TwoColourPicture(64, 32, [](int x, int y) { return (x + 2 * y) % 7 < 3; });
}

QByteArray ProgressiveJpeg() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(Stripes());
    return bytes;
}

// The main picture's file with a whole small JPEG inside an APP1 segment after its start, as cameras put
// a thumbnail: the thumbnail's own end marker must not count as the picture's.
QByteArray WithThumbnail(const QByteArray& jpeg) {
    const QByteArray thumbnail = Encoded(TwoColourPicture(8, 8, [](int x, int) { return x < 4; }), "jpeg");
    const qsizetype length = 2 + 6 + thumbnail.size();
    QByteArray segment = QByteArray::fromHex("ffe1");
    segment.append(static_cast<char>(length >> 8));
    segment.append(static_cast<char>(length & 0xFF));
    segment += QByteArray("Exif\0\0", 6) + thumbnail;
    QByteArray withThumbnail = jpeg;
    withThumbnail.insert(2, segment);
    return withThumbnail;
}

struct CutCase {
    const char* name;
    QByteArray whole;
};

class CutFileTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutFileTest, IsWholeUntilCutAnywhere) {
    const QByteArray& whole = GetParam().whole;
    ASSERT_FALSE(whole.isEmpty());
    EXPECT_FALSE(EndsEarly(whole));
    for (const double kept : {0.2, 0.5, 0.8, 0.95}) {
        EXPECT_TRUE(EndsEarly(whole.left(static_cast<qsizetype>(static_cast<double>(whole.size()) * kept))))
            << "kept " << kept;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachFormatQtWouldShowHalf, CutFileTest,
    ::testing::Values(CutCase{"Jpeg", Encoded(Stripes(), "jpeg", 90)},
                      CutCase{"ProgressiveJpeg", ProgressiveJpeg()},
                      CutCase{"JpegWithThumbnail", WithThumbnail(Encoded(Stripes(), "jpeg", 90))},
                      CutCase{"Gif", TwoColourGif(64, 32, [](int x, int y) { return (x + 2 * y) % 7 < 3; })},
                      CutCase{"BmpTrueColour", Encoded(Stripes(), "bmp")},
                      CutCase{"BmpOneBit", Encoded(Stripes().convertToFormat(QImage::Format_Mono), "bmp")}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PictureCompleteness, AJpegWithoutItsEndMarkerEndsEarly) {
    const QByteArray jpeg = Encoded(Stripes(), "jpeg", 90);
    ASSERT_TRUE(jpeg.endsWith("\xFF\xD9"));
    EXPECT_TRUE(EndsEarly(jpeg.chopped(2)));
}

TEST(PictureCompleteness, DataAfterTheEndOfAJpegIsNoCut) {
    // Some cameras append a second picture or a video after the end marker.
    EXPECT_FALSE(EndsEarly(Encoded(Stripes(), "jpeg", 90) + QByteArray::fromHex("ffd8ffda0000") +
                           QByteArray(500, 'x')));
}

TEST(PictureCompleteness, AGifNeedsItsFirstImageWholeButNotItsTrailer) {
    const QByteArray gif = TwoColourGif(64, 32, [](int x, int) { return x < 10; });
    EXPECT_FALSE(EndsEarly(gif.chopped(1)));  // ';' only
    EXPECT_TRUE(EndsEarly(gif.chopped(2)));   // the empty block that ends the image data too
}

TEST(PictureCompleteness, ABmpNeedsEveryRowItDeclares) {
    const QByteArray bmp = Encoded(Stripes(), "bmp");
    EXPECT_TRUE(EndsEarly(bmp.chopped(1)));
    EXPECT_FALSE(EndsEarly(bmp + QByteArray(3, '\0')));
}

TEST(PictureCompleteness, OtherFormatsAreLeftToTheirReaders) {
    const QByteArray png = Encoded(Stripes(), "png");
    EXPECT_FALSE(EndsEarly(png.left(png.size() / 2)));
    EXPECT_FALSE(EndsEarly(QByteArray("P4\n64 32\n")));
}

}  // namespace
}  // namespace lcd::testing
