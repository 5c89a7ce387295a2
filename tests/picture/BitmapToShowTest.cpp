// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/BitmapToShow.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <QImageReader>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "BitmapFiles.h"
#include "ScratchDirectory.h"

namespace lcd::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

void PutLittle(Bytes& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// A file header and a 40-byte information header for a bottom-up picture, then the palette's entries
// (blue, green, red), the pixel data starting right after them.
Bytes BitmapHeader(std::int32_t width, std::int32_t height, std::uint16_t bitsPerPixel,
                   const std::vector<std::uint32_t>& paletteRgb = {}, std::uint32_t compression = 0) {
    Bytes header(54 + 4 * paletteRgb.size(), 0);
    header[0] = 'B';
    header[1] = 'M';
    PutLittle(header, 10, static_cast<std::uint32_t>(header.size()), 4);
    PutLittle(header, 14, 40, 4);
    PutLittle(header, 18, static_cast<std::uint32_t>(width), 4);
    PutLittle(header, 22, static_cast<std::uint32_t>(height), 4);
    PutLittle(header, 26, 1, 2);
    PutLittle(header, 28, bitsPerPixel, 2);
    PutLittle(header, 30, compression, 4);
    PutLittle(header, 46, static_cast<std::uint32_t>(paletteRgb.size()), 4);
    for (std::size_t i = 0; i < paletteRgb.size(); ++i) {
        PutLittle(header, 54 + 4 * i, paletteRgb[i], 4);  // 0x00RRGGBB is blue, green, red, 0 in the file
    }
    return header;
}

constexpr std::uint32_t Black = 0x000000;
constexpr std::uint32_t White = 0xFFFFFF;
constexpr std::uint32_t Red = 0xFF0000;
const QRgb WhiteRgb = qRgb(255, 255, 255);
const QRgb BlackRgb = qRgb(0, 0, 0);
const QRgb RedRgb = qRgb(255, 0, 0);

Bytes WithPixelBytes(Bytes header, std::size_t count, std::uint8_t value) {
    header.resize(header.size() + count, value);
    return header;
}

// A complete file whose pixel bytes are all zero, made sparse so that a file of many megabytes costs no
// disk: the header is written and the file then lengthened to what the header claims.
std::string FullSizeFile(const ScratchDirectory& scratch, const std::string& name, const Bytes& header,
                         std::int64_t width, std::int64_t height, int bitsPerPixel) {
    const std::string path = scratch.Write(name, header);
    const std::int64_t rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    std::filesystem::resize_file(path, header.size() + static_cast<std::uintmax_t>(rowBytes * height));
    return path;
}

// ---- the rule: which files are refused, and why --------------------------------------------------

struct RefusalRow {
    const char* name;
    std::function<std::string(const ScratchDirectory&)> make;
    // The reason after the quoted path.
    std::string reason;
};

std::ostream& operator<<(std::ostream& out, const RefusalRow& row) {
    return out << row.name;
}

class RefusedBitmapTest : public ::testing::TestWithParam<RefusalRow> {};

// A named pipe with no writer would block a plain open for ever: reaching the assertions shows it did not.
TEST_P(RefusedBitmapTest, ThrowsOneLineNamingTheFileAndTheReason) {
    const ScratchDirectory scratch;
    const std::string path = GetParam().make(scratch);
    const std::string expected = "'" + path + "' " + GetParam().reason;
    for (const bool headerOnly : {true, false}) {
        try {
            if (headerOnly) {
                CheckBitmapHeader(path);
            } else {
                ReadBitmapToShow(path, QSize(100, 100));
            }
            ADD_FAILURE() << (headerOnly ? "the header check" : "the read") << " took " << path;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), expected);
        }
    }
}

const std::string TooLarge = "; bitmaps of more than 33554432 pixels (8192 x 4096) are refused";

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedBitmapTest,
    ::testing::Values(RefusalRow{"Directory", [](const ScratchDirectory& s) { return s.Root(); },
                                 "is not a regular file"},
                      RefusalRow{"NamedPipe", [](const ScratchDirectory& s) { return s.Fifo("pipe.bmp"); },
                                 "is not a regular file"},
                      RefusalRow{"Empty", [](const ScratchDirectory& s) { return s.Write("empty.bmp", {}); },
                                 "is not a bitmap (BMP) file"},
                      RefusalRow{"Text",
                                 [](const ScratchDirectory& s) {
                                     return s.Write("notes.bmp", {'h', 'i', '\n'});
                                 },
                                 "is not a bitmap (BMP) file"},
                      RefusalRow{"CutAtByte40",
                                 [](const ScratchDirectory& s) {
                                     Bytes file = MonochromeFile(0x00);
                                     file.resize(40);
                                     return s.Write("cut.bmp", file);
                                 },
                                 "is a damaged or unsupported bitmap (BMP) file"},
                      RefusalRow{"ThreeBitsPerPixel",
                                 [](const ScratchDirectory& s) {
                                     Bytes file = MonochromeFile(0x00);
                                     PutLittle(file, 28, 3, 2);
                                     return s.Write("odd.bmp", file);
                                 },
                                 "is a damaged or unsupported bitmap (BMP) file"},
                      RefusalRow{"ClaimsTheLargestSides",
                                 [](const ScratchDirectory& s) {
                                     Bytes file = MonochromeFile(0x00);
                                     PutLittle(file, 18, 2147483647, 4);
                                     PutLittle(file, 22, 2147483647, 4);
                                     return s.Write("huge.bmp", file);
                                 },
                                 "is 2147483647 x 2147483647" + TooLarge},
                      RefusalRow{"TenThousandSquareAt8Bits",
                                 [](const ScratchDirectory& s) {
                                     std::vector<std::uint32_t> greys;
                                     for (std::uint32_t i = 0; i < 256; ++i) {
                                         greys.push_back(i * 0x010101);
                                     }
                                     return FullSizeFile(s, "photo.bmp", BitmapHeader(10000, 10000, 8, greys),
                                                         10000, 10000, 8);
                                 },
                                 "is 10000 x 10000" + TooLarge},
                      RefusalRow{"OneColumnOverTheLimit",
                                 [](const ScratchDirectory& s) {
                                     return FullSizeFile(s, "wide.bmp",
                                                         BitmapHeader(8193, 4096, 1, {Black, White}), 8193,
                                                         4096, 1);
                                 },
                                 "is 8193 x 4096" + TooLarge}),
    [](const ::testing::TestParamInfo<RefusalRow>& row) { return std::string(row.param.name); });

TEST(RefusedBitmap, AMissingFileSaysWhy) {
    const ScratchDirectory scratch;
    try {
        ReadBitmapToShow(scratch.Path("absent.bmp"), QSize());
        FAIL() << "a missing file was taken";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Could not open '" + scratch.Path("absent.bmp") + "': No such file or directory");
    }
}

// ---- files that are taken --------------------------------------------------------------------------

bool IsDark(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 128;
}

TEST(BitmapToShow, ADisplayLayoutFileIsReadOnceWhole) {
    const ScratchDirectory scratch;
    // The top-left pixel (the byte at 1070, top bit) is white, every other pixel black.
    const Bytes file = MonochromeFile(0x00, {{1070, 0x80}});
    const BitmapToShow bitmap = ReadBitmapToShow(scratch.Write("corner.bmp", file), QSize(500, 30));

    EXPECT_TRUE(std::equal(file.begin(), file.end(), bitmap.fileBytes.begin()));
    EXPECT_EQ(bitmap.byteCount, 1086u);
    EXPECT_EQ(bitmap.note, "");
    ASSERT_EQ(bitmap.preview.size(), QSize(128, 30));
    EXPECT_FALSE(IsDark(bitmap.preview, 0, 0));
    EXPECT_TRUE(IsDark(bitmap.preview, 1, 0));
    EXPECT_TRUE(IsDark(bitmap.preview, 127, 29));
}

TEST(BitmapToShow, AnEmptyPreviewSizeDecodesAllTheSameButKeepsNoPicture) {
    const ScratchDirectory scratch;
    const BitmapToShow bitmap = ReadBitmapToShow(scratch.Write("plain.bmp", MonochromeFile(0xFF)), QSize());
    EXPECT_TRUE(bitmap.preview.isNull());
    EXPECT_EQ(bitmap.byteCount, 1086u);
}

TEST(BitmapToShow, APictureAtTheLimitIsTakenWithItsNote) {
    const ScratchDirectory scratch;
    const std::string path =
        FullSizeFile(scratch, "limit.bmp", BitmapHeader(8192, 4096, 1, {Black, White}), 8192, 4096, 1);
    const BitmapToShow bitmap = ReadBitmapToShow(path, QSize(300, 200));
    EXPECT_EQ(bitmap.preview.size(), QSize(300, 200));
    EXPECT_EQ(
        bitmap.note,
        "The file is 8192 x 4096 at 1 bit per pixel; the display expects 128 x 64 at 1 bit per pixel, so "
        "it shows scrambled.");
}

// Qt refuses pictures over its allocation limit (128 MB by default, or QT_IMAGEIO_MAXALLOC); Show BMP's
// own limit decides instead, wherever it runs.
TEST(BitmapToShow, QtsAllocationLimitChangesNothing) {
    const ScratchDirectory scratch;
    const std::string path = FullSizeFile(scratch, "photo.bmp", BitmapHeader(1000, 1000, 24), 1000, 1000, 24);
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1);
    const auto restore = [limit] { QImageReader::setAllocationLimit(limit); };
    try {
        const BitmapToShow bitmap = ReadBitmapToShow(path, QSize(10, 10));
        restore();
        EXPECT_EQ(bitmap.preview.size(), QSize(10, 10));
    } catch (...) {
        restore();
        throw;
    }
}

// A palette shorter than the pixels' indices reach: the indices past it show black, and the table holds
// a colour for every index, so nothing that looks a pixel's colour up reads past it.
TEST(BitmapToShow, PixelsPastAShortPaletteShowBlack) {
    const ScratchDirectory scratch;
    struct Case {
        const char* name;
        Bytes file;
        int indices;
    };
    const Case cases[] = {
        {"eight bits, two colours", WithPixelBytes(BitmapHeader(4, 2, 8, {White, Red}), 8, 200), 256},
        {"one bit, one colour", WithPixelBytes(BitmapHeader(128, 64, 1, {White}), 1024, 0xFF), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BitmapToShow bitmap = ReadBitmapToShow(scratch.Write("short-palette.bmp", c.file), QSize(4, 2));
        ASSERT_EQ(bitmap.preview.size(), QSize(4, 2));
        EXPECT_EQ(bitmap.preview.colorCount(), c.indices);
        EXPECT_EQ(bitmap.preview.pixel(0, 0), BlackRgb);
        EXPECT_EQ(bitmap.preview.pixel(3, 1), BlackRgb);
    }
}

// ---- what a short file lacks ----------------------------------------------------------------------

// Memory handed out afresh holds this byte's complement from now on instead of whatever it held, so
// a picture the reader never wrote shows as grey noise rather than, by luck, as zero bytes.
class ShortFileTest : public ::testing::Test {
  protected:
    void SetUp() override { mallopt(M_PERTURB, 0x5A); }
    void TearDown() override { mallopt(M_PERTURB, 0); }
};

// 600 bytes: the header, then 538 pixel bytes, 0xFF each: file rows 0-32 whole (image rows 63-31) and
// the first 10 bytes of file row 33 (image row 30, columns 0-79). Entry 0 white and entry 1 black, so the
// set bits are black and what the file lacks, zero bytes, is white.
Bytes ShortWhiteFirstFile() {
    Bytes file = BitmapHeader(128, 64, 1, {White, Black});
    file.resize(600, 0xFF);
    return file;
}

bool ShortFilePixelIsBlack(int x, int y) {
    return y >= 31 || (y == 30 && x < 80);
}

TEST_F(ShortFileTest, TheMissingBytesAreZeroInThePreviewAsOnTheDisplay) {
    const ScratchDirectory scratch;
    const std::string path = scratch.Write("short.bmp", ShortWhiteFirstFile());
    const BitmapToShow bitmap = ReadBitmapToShow(path, QSize(128, 64));

    EXPECT_EQ(bitmap.byteCount, 600u);
    EXPECT_EQ(
        bitmap.note,
        "The file holds only 600 of the 1086 bytes of a 128 x 64 bitmap; the rows it lacks are taken as zero "
        "bytes, palette entry 0, the lighter colour, and show unlit.");
    ASSERT_EQ(bitmap.preview.size(), QSize(128, 64));
    BitmapImport display;
    display.BMPFileBuffer = bitmap.fileBytes;
    display.ConvertBMPToPages();
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            ASSERT_EQ(IsDark(bitmap.preview, x, y), ShortFilePixelIsBlack(x, y))
                << "preview at " << x << ", " << y;
            const std::uint8_t column = display.BMPPageBuffer[static_cast<std::size_t>((y / 8) * 128 + x)];
            ASSERT_EQ(((column >> (y % 8)) & 1) != 0, ShortFilePixelIsBlack(x, y))
                << "display at " << x << ", " << y;
        }
    }
}

TEST_F(ShortFileTest, ABlackFirstFileSaysTheMissingRowsShowLit) {
    const ScratchDirectory scratch;
    Bytes file = MonochromeFile(0xFF);
    file.resize(600);
    const BitmapToShow bitmap = ReadBitmapToShow(scratch.Write("short.bmp", file), QSize(128, 64));
    EXPECT_EQ(
        bitmap.note,
        "The file holds only 600 of the 1086 bytes of a 128 x 64 bitmap; the rows it lacks are taken as zero "
        "bytes, palette entry 0, and show lit.");
    EXPECT_TRUE(IsDark(bitmap.preview, 0, 0));
    EXPECT_FALSE(IsDark(bitmap.preview, 0, 63));
}

TEST_F(ShortFileTest, AFileOfHeaderAndPaletteAloneShowsPaletteEntry0) {
    const ScratchDirectory scratch;
    const BitmapToShow bitmap =
        ReadBitmapToShow(scratch.Write("bare.bmp", BitmapHeader(128, 64, 1, {White, Black})), QSize(128, 64));
    EXPECT_EQ(bitmap.byteCount, 62u);
    QImage white(128, 64, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(bitmap.preview.convertToFormat(QImage::Format_RGB32), white);
}

// Pictures of every depth Qt reads, cut short: what they lack is zero bytes, palette entry 0 or black.
struct ShortPictureRow {
    const char* name;
    Bytes file;
    QSize size;
    // The colour the preview must show at a pixel.
    std::function<QRgb(int x, int y)> expected;
};

std::ostream& operator<<(std::ostream& out, const ShortPictureRow& row) {
    return out << row.name;
}

class ShortPictureTest : public ShortFileTest, public ::testing::WithParamInterface<ShortPictureRow> {};

TEST_P(ShortPictureTest, ShowsZeroBytesWhereTheFileEnds) {
    const ScratchDirectory scratch;
    const ShortPictureRow& row = GetParam();
    const BitmapToShow bitmap = ReadBitmapToShow(scratch.Write("short.bmp", row.file), row.size);
    ASSERT_EQ(bitmap.preview.size(), row.size);
    for (int y = 0; y < row.size.height(); ++y) {
        for (int x = 0; x < row.size.width(); ++x) {
            ASSERT_EQ(bitmap.preview.pixel(x, y), row.expected(x, y)) << "at " << x << ", " << y;
        }
    }
}

// Row bytes: 20 pixels at 24 bits 60, at 32 bits 80, at 8 bits 20, at 4 bits 12 (10 rounded up to a
// multiple of 4); 128 pixels at 1 bit 16. A bottom-up file holds the bottom rows first.
INSTANTIATE_TEST_SUITE_P(
    Depths, ShortPictureTest,
    ::testing::Values(
        ShortPictureRow{"TrueColour", WithPixelBytes(BitmapHeader(20, 10, 24), 3 * 60, 0xFF), QSize(20, 10),
                        [](int, int y) { return y >= 7 ? WhiteRgb : BlackRgb; }},
        ShortPictureRow{"TrueColourTopRowFirst", WithPixelBytes(BitmapHeader(20, -10, 24), 3 * 60, 0xFF),
                        QSize(20, 10), [](int, int y) { return y < 3 ? WhiteRgb : BlackRgb; }},
        ShortPictureRow{"ThirtyTwoBits", WithPixelBytes(BitmapHeader(20, 10, 32), 2 * 80 + 4, 0xFF),
                        QSize(20, 10),
                        [](int x, int y) { return y >= 8 || (y == 7 && x == 0) ? WhiteRgb : BlackRgb; }},
        ShortPictureRow{"EightBits", WithPixelBytes(BitmapHeader(20, 10, 8, {White, Red}), 2 * 20 + 5, 0x01),
                        QSize(20, 10),
                        [](int x, int y) { return y >= 8 || (y == 7 && x < 5) ? RedRgb : WhiteRgb; }},
        ShortPictureRow{"FourBits", WithPixelBytes(BitmapHeader(20, 10, 4, {White, Red}), 2 * 12 + 1, 0x11),
                        QSize(20, 10),
                        [](int x, int y) { return y >= 8 || (y == 7 && x < 2) ? RedRgb : WhiteRgb; }},
        ShortPictureRow{
            "OneBitTopRowFirst", WithPixelBytes(BitmapHeader(128, -64, 1, {White, Black}), 3 * 16 + 2, 0xFF),
            QSize(128, 64), [](int x, int y) { return y < 3 || (y == 3 && x < 16) ? BlackRgb : WhiteRgb; }},
        // Run-length compressed rows may stop early: the pixels they skip are zero bytes, palette entry 0.
        // The bottom row: four pixels of index 1, then the end of the bitmap.
        ShortPictureRow{"RunLengthStoppingEarly",
                        [] {
                            Bytes file = BitmapHeader(16, 4, 8, {White, Red}, 1);
                            for (const std::uint8_t byte : {0x04, 0x01, 0x00, 0x01}) {
                                file.push_back(byte);
                            }
                            return file;
                        }(),
                        QSize(16, 4), [](int x, int y) { return y == 3 && x < 4 ? RedRgb : WhiteRgb; }}),
    [](const ::testing::TestParamInfo<ShortPictureRow>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lcd::testing
