// SPDX-License-Identifier: GPL-3.0-or-later
// Telling a cut JPEG, GIF, BMP, PNG or XBM from a whole one, and the other refusals a file's structure
// gives, on files written here.
#include "picture/PictureCompleteness.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <cstdint>
#include <string>
#include <vector>

#include "AnimationFiles.h"
#include "GifFile.h"
#include "PictureFixtures.h"

namespace lcd::testing {
namespace {

std::string Reason(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReasonToRefuse(buffer);
}

bool EndsEarly(const QByteArray& bytes) {
    const std::string reason = Reason(bytes);
    return reason == "ends before its picture does: the file is cut short" ||
           reason == "ends before its last frame does: the file is cut short";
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
                      CutCase{"BmpOneBit", Encoded(Stripes().convertToFormat(QImage::Format_Mono), "bmp")},
                      CutCase{"Png", Encoded(Stripes(), "png")},
                      CutCase{"Xbm", Encoded(Stripes().convertToFormat(QImage::Format_Mono), "xbm")}),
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

TEST(PictureCompleteness, AGifNeedsEveryImageWholeButNotItsTrailer) {
    const QByteArray gif = TwoColourAnimatedGif(
        64, 32, {{[](int x, int) { return x < 10; }, 10}, {[](int x, int) { return x >= 10; }, 10}});
    EXPECT_EQ(Reason(gif), "");
    EXPECT_EQ(Reason(gif.chopped(1)), "");  // ';' only
    // The empty block that ends the second image's data, and the second image's descriptor.
    EXPECT_EQ(Reason(gif.chopped(2)), "ends before its last frame does: the file is cut short");
    const qsizetype secondImage = gif.lastIndexOf(QByteArray::fromHex("2c00000000"));
    EXPECT_EQ(Reason(gif.left(secondImage + 5)), "ends before its last frame does: the file is cut short");
    EXPECT_EQ(Reason(gif.left(20)), "ends before its picture does: the file is cut short");
}

TEST(PictureCompleteness, AGifOfNoImageHoldsNoPicture) {
    QByteArray gif;
    AppendGifHeader(gif, 10, 10);
    EXPECT_EQ(Reason(gif + ";"), "holds no picture");
}

TEST(PictureCompleteness, ABmpNeedsEveryRowItDeclares) {
    const QByteArray bmp = Encoded(Stripes(), "bmp");
    EXPECT_TRUE(EndsEarly(bmp.chopped(1)));
    EXPECT_FALSE(EndsEarly(bmp + QByteArray(3, '\0')));
}

TEST(PictureCompleteness, APngNeedsEveryChunkUpToItsEndChunksCrc) {
    const QByteArray png = Encoded(Stripes(), "png");
    EXPECT_TRUE(EndsEarly(png.chopped(2)));
    EXPECT_FALSE(EndsEarly(png + "anything after the end"));
}

// The segments of a JPEG: its start, then each marker with its segment and, for a scan, its data.
std::vector<QByteArray> Segments(const QByteArray& jpeg) {
    std::vector<QByteArray> segments{jpeg.left(2)};
    for (qsizetype at = 2; at < jpeg.size();) {
        qsizetype end = at + 2;
        if (static_cast<std::uint8_t>(jpeg[at + 1]) != 0xD9) {
            end += static_cast<std::uint8_t>(jpeg[at + 2]) << 8 | static_cast<std::uint8_t>(jpeg[at + 3]);
        }
        if (static_cast<std::uint8_t>(jpeg[at + 1]) == 0xDA) {
            while (static_cast<std::uint8_t>(jpeg[end]) != 0xFF || jpeg[end + 1] == 0 ||
                   (static_cast<std::uint8_t>(jpeg[end + 1]) >= 0xD0 &&
                    static_cast<std::uint8_t>(jpeg[end + 1]) <= 0xD7)) {
                ++end;
            }
        }
        segments.push_back(jpeg.mid(at, end - at));
        at = end;
    }
    return segments;
}

// A progressive JPEG with its last scan repeated until it has `scans` scans, as a file made to take
// minutes would (libjpeg decodes a scan again that it has had, with a warning).
QByteArray WithScans(std::size_t scans) {
    const std::vector<QByteArray> segments = Segments(ProgressiveJpeg());
    QByteArray jpeg;
    std::size_t had = 0;
    QByteArray last;
    for (const QByteArray& segment : segments) {
        if (segment.startsWith("\xFF\xD9")) {
            for (; had < scans; ++had) {
                jpeg += last;
            }
        }
        if (segment.startsWith("\xFF\xDA")) {
            ++had;
            last = segment;
        }
        jpeg += segment;
    }
    return jpeg;
}

TEST(PictureCompleteness, AJpegOfOverAHundredScansIsRefused) {
    EXPECT_EQ(Reason(WithScans(MaxJpegScans)), "");
    EXPECT_EQ(Reason(WithScans(MaxJpegScans + 1)), "has over 100 scans; JPEGs of more are refused");
}

// An 8 x 8 JPEG whose frame header is made to say 10000 x 10000: its scan holds one block's data where
// 1,562,500 blocks need 2 bits each at least, 390,625 bytes.
TEST(PictureCompleteness, AJpegScanOfTooFewBitsForItsBlocksWasCutShort) {
    const QByteArray small = Encoded(
        TwoColourPicture(8, 8, [](int x, int) { return x < 4; }).convertToFormat(QImage::Format_Grayscale8),
        "jpeg", 90);
    QByteArray declaredLarge = small;
    const qsizetype frame = declaredLarge.indexOf("\xFF\xC0");
    ASSERT_GT(frame, 0);
    declaredLarge.replace(frame + 5, 4, QByteArray::fromHex("27102710"));
    EXPECT_EQ(Reason(small), "");
    EXPECT_EQ(Reason(declaredLarge), "ends before its picture does: the file is cut short");
}

TEST(PictureCompleteness, OtherFormatsAreLeftToTheirReaders) {
    EXPECT_EQ(Reason(QByteArray("P4\n64 32\n")), "");
    EXPECT_EQ(Reason(Encoded(Stripes(), "ppm").chopped(10)), "");
}

}  // namespace
}  // namespace lcd::testing
