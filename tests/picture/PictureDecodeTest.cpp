// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures read from files and from memory: every format Qt's readers give us, the file's own
// orientation, JPEG within a tolerance, and the refusals.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <set>
#include <stop_token>
#include <string>

#include "GifFile.h"
#include "PictureFixtures.h"
#include "ScratchDirectory.h"
#include "picture/OneBit.h"
#include "picture/PictureConverter.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureError.h"

namespace lcd::testing {
namespace {

bool Irregular(int x, int y) {
    return (x * 7 + y * 3) % 5 < 2 || (x < 5 && y < 3);
}

constexpr PictureGeometry OneToOne{Rotation::None, Flip::None, Fit::None};

// The 32 x 16 irregular pattern at 1:1 starts at (48, 24).
PageBuffer IrregularAtOneToOne() {
    return PagesWhere(
        [](int x, int y) { return x >= 48 && x < 80 && y >= 24 && y < 40 && Irregular(x - 48, y - 24); });
}

QImage IrregularPicture(QImage::Format format) {
    return TwoColourPicture(32, 16, Irregular).convertToFormat(format, Qt::ThresholdDither);
}

struct FormatCase {
    const char* name;
    std::string fileName;
    QByteArray bytes;
};

class PictureFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PictureFormatTest, ReadsThePatternExactly) {
    ASSERT_FALSE(GetParam().bytes.isEmpty()) << "Qt could not write the fixture";
    ScratchDirectory scratch;
    const std::string path = scratch.Write(GetParam().fileName, Bytes(GetParam().bytes));
    const PageBuffer pages = ToOneBit(LoadGrayPicture(path, OneToOne), {});
    EXPECT_EQ(Drawn(pages), Drawn(IrregularAtOneToOne()));
}

INSTANTIATE_TEST_SUITE_P(
    EveryLosslessFormat, PictureFormatTest,
    ::testing::Values(
        FormatCase{"Png", "p.png", Encoded(IrregularPicture(QImage::Format_RGB32), "png")},
        FormatCase{"PngGray", "p.png", Encoded(IrregularPicture(QImage::Format_Grayscale8), "png")},
        FormatCase{"PngSixteenBits", "p.png", Encoded(IrregularPicture(QImage::Format_RGBA64), "png")},
        FormatCase{"PngPalette", "p.png", Encoded(IrregularPicture(QImage::Format_Indexed8), "png")},
        FormatCase{"BmpTrueColour", "p.bmp", Encoded(IrregularPicture(QImage::Format_RGB32), "bmp")},
        FormatCase{"BmpPalette", "p.bmp", Encoded(IrregularPicture(QImage::Format_Indexed8), "bmp")},
        FormatCase{"BmpOneBit", "p.bmp", Encoded(IrregularPicture(QImage::Format_Mono), "bmp")},
        FormatCase{"Pbm", "p.pbm", Encoded(IrregularPicture(QImage::Format_Mono), "pbm")},
        FormatCase{"Pgm", "p.pgm", Encoded(IrregularPicture(QImage::Format_Grayscale8), "pgm")},
        FormatCase{"Ppm", "p.ppm", Encoded(IrregularPicture(QImage::Format_RGB32), "ppm")},
        FormatCase{"Xbm", "p.xbm", Encoded(IrregularPicture(QImage::Format_Mono), "xbm")},
        FormatCase{"Xpm", "p.xpm", Encoded(IrregularPicture(QImage::Format_RGB32), "xpm")},
        FormatCase{"Tiff", "p.tiff", Encoded(IrregularPicture(QImage::Format_RGB32), "tiff")},
        FormatCase{"WebpLossless", "p.webp", Encoded(IrregularPicture(QImage::Format_RGB32), "webp", 100)},
        FormatCase{"Gif", "p.gif", TwoColourGif(32, 16, Irregular)},
        // The format comes from the content, not the name.
        FormatCase{"PngNamedTxt", "p.txt", Encoded(IrregularPicture(QImage::Format_RGB32), "png")}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PictureDecode, TransparentPartsOfAFileLieOnWhite) {
    QImage picture(32, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            picture.setPixel(x, y, x < 16 ? qRgba(0, 0, 0, 0) : qRgba(0, 0, 0, 255));
        }
    }
    const GrayPicture gray = DecodeGrayPicture(Encoded(picture, "png"), "alpha.png", {});
    // Contained four times as large: the clear left half is columns 0-63.
    for (int y = 0; y < DisplayRows; ++y) {
        for (int x = 0; x < DisplayColumns; ++x) {
            ASSERT_EQ(gray.level[At(x, y)], x < 64 ? 255 : 0) << "at " << x << ", " << y;
        }
    }
}

// Four bands of levels 0, 85, 170 and 255, each a quarter of the width.
QImage Bands(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int level = 85 * (4 * x / width);
            image.setPixel(x, y, qRgb(level, level, level));
        }
    }
    return image;
}

// JPEG loses a little: each band within 10 levels of its own, away from the 8 x 8 blocks at its edges.
void ExpectBandsWithinTolerance(const GrayPicture& gray) {
    for (int y = 0; y < DisplayRows; ++y) {
        for (int x = 0; x < DisplayColumns; ++x) {
            if (x % 32 >= 4 && x % 32 < 28) {
                ASSERT_NEAR(gray.level[At(x, y)], 85 * (x / 32), 10) << "at " << x << ", " << y;
            }
        }
    }
}

struct JpegCase {
    const char* name;
    int width;
    int height;
    QSize decoded;  // the display needs 128 x 64, so libjpeg decodes at 1/2 and 1/8
};

class JpegTest : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegTest, ComesOutWithinTheTolerance) {
    const QByteArray jpeg = Encoded(Bands(GetParam().width, GetParam().height), "jpeg", 90);
    PictureDecoder decoder = PictureDecoder::FromBytes(jpeg, "bands.jpg");
    const QImage frame = decoder.DecodeFrame({});
    EXPECT_EQ(frame.size(), GetParam().decoded);
    ExpectBandsWithinTolerance(MakeGrayPicture(frame, {}));
}

INSTANTIATE_TEST_SUITE_P(SmallAndScaledWhileDecoding, JpegTest,
                         ::testing::Values(JpegCase{"TwiceTheDisplay", 256, 128, {128, 64}},
                                           JpegCase{"SixteenTimesTheDisplay", 2048, 1024, {256, 128}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(PictureDecode, AJpegAtOneToOneIsDecodedWhole) {
    PictureDecoder decoder = PictureDecoder::FromBytes(Encoded(Bands(2048, 1024), "jpeg", 90), "bands.jpg");
    EXPECT_EQ(decoder.DeclaredSize(), QSize(2048, 1024));
    EXPECT_EQ(decoder.DecodeFrame(OneToOne).size(), QSize(2048, 1024));
}

// An APP1 segment holding only the EXIF orientation tag (0x0112) with the given value, little-endian.
QByteArray ExifOrientation(int orientation) {
    QByteArray segment = QByteArray::fromHex("ffe10022") + QByteArray("Exif\0\0", 6);
    segment += QByteArray::fromHex("49492a0008000000");  // "II", 42, first directory at 8
    segment += QByteArray::fromHex("0100");              // one entry
    segment += QByteArray::fromHex("120103000100000000000000");
    segment[6 + 4 + 8 + 2 + 8] = static_cast<char>(orientation);
    segment += QByteArray::fromHex("00000000");  // no next directory
    return segment;
}

class ExifOrientationTest : public ::testing::TestWithParam<int> {};

TEST_P(ExifOrientationTest, IsAppliedAsViewersApplyIt) {
    // Stored black in the top left quadrant; orientation 6 asks for a quarter turn clockwise, so it shows as
    // a tall picture black in the top right. Contained (32 x 64 from column 48), black is columns 64-79,
    // rows 0-31.
    const int width = GetParam();
    const QImage stored =
        TwoColourPicture(width, width / 2, [width](int x, int y) { return x < width / 2 && y < width / 4; });
    QByteArray jpeg = Encoded(stored, "jpeg", 95);
    jpeg.insert(2, ExifOrientation(6));
    const GrayPicture gray = DecodeGrayPicture(jpeg, "turned.jpg", {});
    EXPECT_LT(gray.level[At(70, 10)], 40);
    EXPECT_LT(gray.level[At(78, 28)], 40);
    EXPECT_GT(gray.level[At(55, 10)], 215);
    EXPECT_GT(gray.level[At(70, 50)], 215);
    EXPECT_FALSE(gray.inPicture[At(40, 10)]);
}

// 64 x 32 is decoded whole; 512 x 256 at a quarter, before the turn.
INSTANTIATE_TEST_SUITE_P(WholeAndScaled, ExifOrientationTest, ::testing::Values(64, 512));

std::vector<std::uint8_t> AbsurdBmpHeader() {
    std::vector<std::uint8_t> header = {'B',  'M',  54, 0,  0, 0, 0, 0,    0,    0, 54,
                                        0,    0,    0,  40, 0, 0, 0, 0xE0, 0x2E, 0, 0,  // width 12000
                                        0x10, 0x27, 0,  0,                              // height 10000
                                        1,    0,    24, 0};  // one plane, 24 bits a pixel
    header.resize(54, 0);
    return header;
}

// The first half of a file.
std::vector<std::uint8_t> Cut(const QByteArray& bytes) {
    return Bytes(bytes.left(bytes.size() / 2));
}

std::vector<std::uint8_t> Text(const std::string& text) {
    return {text.begin(), text.end()};
}

struct BadCase {
    const char* name;
    std::function<std::string(const ScratchDirectory&)> make;  // makes the file, returns its path
    std::string reason;
};

class BadPictureTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadPictureTest, IsRefusedWithOneLineNamingItAndWhy) {
    ScratchDirectory scratch;
    const std::string path = GetParam().make(scratch);
    try {
        LoadGrayPicture(path, {});
        FAIL() << "no error";
    } catch (const PictureError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("'" + path + "'"), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, BadPictureTest,
    ::testing::Values(
        BadCase{"Missing", [](const ScratchDirectory& s) { return s.Path("missing.png"); }, "No such file"},
        BadCase{"Empty", [](const ScratchDirectory& s) { return s.Write("empty.png", {}); }, "is empty"},
        BadCase{"NotAPicture",
                [](const ScratchDirectory& s) { return s.Write("a.png", Text("no picture here\n")); },
                "is not a picture in a format this program reads"},
        // Qt's readers would show these as far as they go, or take them whole though they are not.
        BadCase{"TruncatedPng",
                [](const ScratchDirectory& s) {
                    return s.Write("cut.png", Cut(Encoded(TwoColourPicture(256, 128, Irregular), "png")));
                },
                "ends before its picture does"},
        BadCase{"PngWithoutItsEndChunksCrc",
                [](const ScratchDirectory& s) {
                    return s.Write("cut.png",
                                   Bytes(Encoded(TwoColourPicture(40, 20, Irregular), "png").chopped(2)));
                },
                "ends before its picture does"},
        BadCase{"TruncatedXbm",
                [](const ScratchDirectory& s) {
                    return s.Write("cut.xbm", Cut(Encoded(IrregularPicture(QImage::Format_Mono), "xbm")));
                },
                "ends before its picture does"},
        BadCase{"GifOfNoImage",
                [](const ScratchDirectory& s) {
                    return s.Write("empty.gif", Bytes(QByteArray("GIF89a\x0a\0\x0a\0\0\0\0;", 14)));
                },
                "holds no picture"},
        BadCase{"TruncatedJpeg",
                [](const ScratchDirectory& s) {
                    return s.Write("cut.jpg", Cut(Encoded(TwoColourPicture(64, 32, Irregular), "jpeg")));
                },
                "ends before its picture does"},
        BadCase{"TruncatedGif",
                [](const ScratchDirectory& s) {
                    return s.Write("cut.gif", Cut(TwoColourGif(64, 32, Irregular)));
                },
                "ends before its picture does"},
        BadCase{"TruncatedBmp",
                [](const ScratchDirectory& s) {
                    return s.Write("cut.bmp", Cut(Encoded(TwoColourPicture(64, 32, Irregular), "bmp")));
                },
                "ends before its picture does"},
        BadCase{"AbsurdPbm",
                [](const ScratchDirectory& s) { return s.Write("huge.pbm", Text("P4\n30000 20000\n")); },
                "is 30000 x 20000; pictures over 100 megapixels are refused"},
        // (Qt's own reader refuses a bitmap over 268 megapixels as not a picture.)
        BadCase{"AbsurdBmp", [](const ScratchDirectory& s) { return s.Write("huge.bmp", AbsurdBmpHeader()); },
                "is 12000 x 10000; pictures over 100 megapixels are refused"},
        BadCase{"Directory", [](const ScratchDirectory& s) { return s.Root(); }, "is not a regular file"},
        // A named pipe with no writer would block an open or a read for good.
        BadCase{"Fifo", [](const ScratchDirectory& s) { return s.Fifo("pipe.png"); },
                "is not a regular file"},
        BadCase{"SvgWithoutGuiApplication",
                [](const ScratchDirectory& s) {
                    return s.Write("r.svg",
                                   Text("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                                        "<rect width='10' height='10'/></svg>\n"));
                },
                "needs a QGuiApplication"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PictureDecode, BytesInMemoryAreRefusedUnderTheirName) {
    EXPECT_THROW(
        {
            try {
                DecodeGrayPicture(QByteArray(), "pasted", {});
            } catch (const PictureError& error) {
                EXPECT_STREQ(error.what(), "'pasted' is empty");
                throw;
            }
        },
        PictureError);
}

// A face that no longer wants the picture (a dialog closed while it reads) stops its decoding: opening and
// decoding give up rather than report the stopped reading as a damaged file.
TEST(PictureDecode, AStopAskedForAbandonsOpeningAndDecoding) {
    const QByteArray png = Encoded(IrregularPicture(QImage::Format_RGB32), "png");
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_THROW(PictureDecoder::FromBytes(png, "p.png", stopped.get_token()), FramesAbandoned);
    EXPECT_THROW(DecodeGrayPicture(png, "p.png", {}, stopped.get_token()), FramesAbandoned);
    std::stop_source later;
    PictureDecoder decoder = PictureDecoder::FromBytes(png, "p.png", later.get_token());
    later.request_stop();
    EXPECT_THROW(decoder.DecodeFrame({}), FramesAbandoned);
}

// A file of that many bytes whose blocks are never written: its size is all the limits look at.
std::string Sparse(const ScratchDirectory& scratch, const std::string& name, long long bytes) {
    const std::string path = scratch.Write(name, {});
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(bytes));
    return path;
}

// A file read whole is held in memory beside its decoded frames (play, the window's dialog): half the
// limit of a file read as it is decoded.
TEST(PictureDecode, AFileReadWholeIsRefusedOver512MebibytesAndOneReadAsItIsDecodedOver1Gibibyte) {
    ScratchDirectory scratch;
    const std::string held = Sparse(scratch, "held.png", (512LL << 20) + 1);
    try {
        ReadPictureFile(held);
        FAIL() << "read";
    } catch (const PictureError& error) {
        EXPECT_EQ(error.what(), "'" + held +
                                    "' is 512 MiB; picture files over 512 MiB are refused where they are "
                                    "read whole");
    }
    try {
        PictureDecoder::OpenFile(held);
        FAIL() << "opened";
    } catch (const PictureError& error) {
        // No picture, but of a size a file read as it is decoded may have.
        EXPECT_EQ(error.what(), "'" + held + "' is not a picture in a format this program reads");
    }
    const std::string streamed = Sparse(scratch, "streamed.png", (1LL << 30) + 1);
    try {
        PictureDecoder::OpenFile(streamed);
        FAIL() << "opened";
    } catch (const PictureError& error) {
        EXPECT_EQ(error.what(), "'" + streamed + "' is 1024 MiB; picture files over 1 GiB are refused");
    }
}

}  // namespace
}  // namespace lcd::testing
