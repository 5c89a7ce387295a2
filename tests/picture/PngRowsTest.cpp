// SPDX-License-Identifier: GPL-3.0-or-later
// A PNG read a row at a time into the layout: rows handed over one at a time give the whole picture's
// layout in every geometry; PNGs made here by hand in every colour type and bit depth, each row under
// another of the five filters, give what Qt's own decoding (libpng) gives; a damaged file is refused or
// shown as libpng has it; a stop between rows abandons the reading; a still picture is told from a moving
// one without being read whole.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "AnimationFiles.h"
#include "PictureFixtures.h"
#include "ScratchDirectory.h"
#include "picture/GrayPicture.h"
#include "picture/GrayRows.h"
#include "picture/PictureConverter.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureError.h"
#include "picture/PictureFrames.h"
#include "picture/PngRows.h"

namespace lcd::testing {
namespace {

// Levels that change from pixel to pixel in both directions, with a soft alpha in one corner, so that any
// row or column taken for another, or any weight misplaced, changes the display picture.
QImage Shaded(int width, int height) {
    // ARGB32 gives each pixel its own alpha. The three colour channels come from one level in
    // three different ways, so a misplaced channel weight changes the gray. At (1, 2) the level is
    // (37 + 182 + 2) % 256 = 221. In the top-left quarter the alpha is 255 - (x + y) % 200, for
    // example 240 at (10, 5).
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

// Rows handed over one at a time give what the whole picture gives, to the level and the transparency.
TEST_P(StreamedLayout, IsTheWholePicturesLayout) {
    const QImage picture = Shaded(GetParam().width, GetParam().height);
    // Each call hands over row `next`, from column 0 across the full width. The callback therefore
    // relies on rows being asked for top to bottom, one per call.
    GrayRows rows(picture);
    int next = 0;
    const GrayPicture streamed = MakeGrayPicture(
        {picture.width(), picture.height()}, true,
        [&](std::uint8_t* levels, std::uint8_t* transparency) {
            rows.Read(next++, 0, picture.width(), levels, transparency);
        },
        GetParam().geometry);
    // A count other than the height means rows were asked for too often or too seldom.
    EXPECT_EQ(next, picture.height()) << "every row is read once";
    EXPECT_EQ(streamed, MakeGrayPicture(picture, GetParam().geometry));
}

// WholeEnlargement is exactly four times (32 x 16 to 128 x 64). BilinearEnlargement covers by
// max(128/50, 64/30) = 2.56, a factor that is not whole. OneRow stretches a single picture row
// over every display row.
INSTANTIATE_TEST_SUITE_P(
    Geometries, StreamedLayout,
    ::testing::Values(
        LayoutCase{"Smaller", 700, 300, {}},
        LayoutCase{"CoverTurned", 500, 900, {Rotation::Clockwise90, Flip::None, Fit::Cover}},
        LayoutCase{"StretchFlipped", 301, 77, {Rotation::Clockwise180, Flip::Vertical, Fit::Stretch}},
        LayoutCase{"NoneCut", 400, 100, {Rotation::Clockwise270, Flip::Horizontal, Fit::None}},
        LayoutCase{"WholeEnlargement", 32, 16, {}},
        LayoutCase{"BilinearEnlargement", 50, 30, {Rotation::None, Flip::Horizontal, Fit::Cover}},
        LayoutCase{"IconCanvasCroppedAtTheTop",
                   300,
                   500,
                   {Rotation::None, Flip::None, Fit::Cover, {32, 24}, CropAt::Top}},
        LayoutCase{"OneRow", 640, 1, {Rotation::None, Flip::None, Fit::Stretch}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(StreamedLayout, APictureOfNoPixelsIsRefused) {
    // A zero width gives no pixels. The refusal is std::invalid_argument, not a PictureError.
    EXPECT_THROW(MakeGrayPicture({0, 10}, false, [](std::uint8_t*, std::uint8_t*) {}, {}),
                 std::invalid_argument);
}

// --- PNGs made by hand ---

QByteArray Big32(std::uint32_t value) {
    return BigEndian32(value);
}

// The Paeth predictor estimates left + above - aboveLeft and returns whichever neighbour is
// nearest to that estimate, with ties going to left, then above. With left 10, above 20 and
// aboveLeft 15, the estimate is 15, at distances 5, 5 and 0, so aboveLeft is chosen.
int PaethOf(int left, int above, int aboveLeft) {
    const int estimate = left + above - aboveLeft;
    const int toLeft = std::abs(estimate - left);
    const int toAbove = std::abs(estimate - above);
    const int toAboveLeft = std::abs(estimate - aboveLeft);
    return toLeft <= toAbove && toLeft <= toAboveLeft ? left : toAbove <= toAboveLeft ? above : aboveLeft;
}

// Each row under filter `row % 5` (or the filter asked for), as an encoder writes it.
QByteArray Filtered(const std::vector<QByteArray>& rows, int pixelBytes, int onlyFilter = -1) {
    // The filter type byte goes before each row. Bytes left of a row's start, and every byte above
    // the first row, count as 0. Each byte is stored as (raw - predictor) mod 256: under filter 1,
    // a raw 5 after a left byte of 250 is stored as 11.
    QByteArray out;
    QByteArray above(rows.front().size(), '\0');
    for (std::size_t y = 0; y < rows.size(); ++y) {
        // Cycling y % 5 puts every filter, including 0 (none), on several of the rows.
        const int filter = onlyFilter >= 0 ? onlyFilter : static_cast<int>(y % 5);
        const QByteArray& row = rows[y];
        out.append(static_cast<char>(filter));
        for (qsizetype i = 0; i < row.size(); ++i) {
            const auto at = [](const QByteArray& bytes, qsizetype j) {
                return j < 0 ? 0 : static_cast<int>(static_cast<std::uint8_t>(bytes[j]));
            };
            const int left = at(row, i - pixelBytes);
            const int up = at(above, i);
            const int upLeft = at(above, i - pixelBytes);
            const int predictor = filter == 1   ? left
                                  : filter == 2 ? up
                                  : filter == 3 ? (left + up) / 2
                                  : filter == 4 ? PaethOf(left, up, upLeft)
                                                : 0;
            out.append(static_cast<char>((at(row, i) - predictor) & 0xFF));
        }
        // The next row predicts from this row's raw bytes, not its filtered ones, as a decoder
        // sees them once the filter is undone.
        above = row;
    }
    return out;
}

QByteArray Deflated(const QByteArray& data) {
    // compress writes a zlib stream, header and Adler-32 trailer included, which is what IDAT
    // holds. `length` comes back as the count of bytes actually written.
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(length), '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data.constData()),
             static_cast<uLong>(data.size()));
    out.resize(static_cast<qsizetype>(length));
    return out;
}

// The same with a preset dictionary, which a PNG may not ask for.
QByteArray DeflatedWithADictionary(const QByteArray& data) {
    // A preset dictionary sets the dictionary flag in the zlib header, so the stream cannot be
    // inflated without those four bytes.
    z_stream stream{};
    deflateInit(&stream, Z_DEFAULT_COMPRESSION);
    const Bytef dictionary[] = {1, 2, 3, 4};
    deflateSetDictionary(&stream, dictionary, sizeof dictionary);
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Rows, Chunks and File all build from these fields, so rows made by one instance fit only a
// header of the same width, depth and colour type.
struct HandMadePng {
    int width;
    int height;
    int bitDepth;
    int colourType;
    std::vector<PngChunk> colours;  // PLTE and tRNS, between the header and the data

    // Colour type 2 (RGB) has three channels, 4 (gray with alpha) two, 6 (RGBA) four, and 0 (gray)
    // and 3 (palette) one each.
    int Channels() const { return colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1; }
    // Bits per row are rounded up to whole bytes. 37 pixels of 1-bit gray are 37 bits, so 5 bytes
    // with 3 bits unused; 37 pixels of 16-bit RGB are 222 bytes.
    int RowBytes() const { return (width * Channels() * bitDepth + 7) / 8; }
    // This is the byte distance to the left neighbour that filtering uses. Under 8 bits a pixel is
    // only part of a byte, so the distance is kept at 1.
    int PixelBytes() const { return std::max(1, Channels() * bitDepth / 8); }

    // Bytes that change from byte to byte and row to row; a palette's indices stay within its entries.
    std::vector<QByteArray> Rows(int count) const {
        std::vector<QByteArray> rows;
        for (int y = 0; y < count; ++y) {
            QByteArray row;
            for (int i = 0; i < RowBytes(); ++i) {
                // Packed 1- and 4-bit indices cannot exceed the 2 or 16 palette entries used with
                // them. An 8-bit index could pass the 200 entries of the largest palette, so it is
                // taken modulo 200.
                int byte = (i * 37 + y * 91 + (i * y) % 23) % 256;
                if (colourType == 3 && bitDepth == 8) {
                    byte %= 200;
                }
                row.append(static_cast<char>(byte));
            }
            rows.push_back(row);
        }
        return rows;
    }

    std::vector<PngChunk> Chunks(const QByteArray& imageData) const {
        // IHDR is 13 bytes: width and height big-endian, then depth and colour type, then
        // compression method, filter method and interlacing, all 0, so no picture here is
        // interlaced.
        QByteArray header =
            Big32(static_cast<std::uint32_t>(width)) + Big32(static_cast<std::uint32_t>(height));
        header.append(static_cast<char>(bitDepth));
        header.append(static_cast<char>(colourType));
        header.append(QByteArray(3, '\0'));
        std::vector<PngChunk> chunks{{"IHDR", header}};
        // PLTE and tRNS must come after IHDR and before the image data.
        chunks.insert(chunks.end(), colours.begin(), colours.end());
        chunks.push_back({"IDAT", imageData});
        chunks.push_back({"IEND", {}});
        return chunks;
    }

    // Raw rows are filtered, deflated and put in a single IDAT chunk between the header and IEND.
    QByteArray File() const { return PngFile(Chunks(Deflated(Filtered(Rows(height), PixelBytes())))); }
};

// Three bytes per entry; entry 3, for instance, is 159, 47, 252.
QByteArray Palette(int entries) {
    QByteArray palette;
    for (int i = 0; i < entries; ++i) {
        palette.append(static_cast<char>(i * 53 % 256));
        palette.append(static_cast<char>(i * 101 % 256));
        palette.append(static_cast<char>(255 - i % 256));
    }
    return palette;
}

// One alpha per palette entry, starting from the first, and entry 0 gets alpha 0. With fewer
// alphas than entries, as with Alphas(9) for 16 entries, the remaining entries stay opaque under
// the PNG rules.
QByteArray Alphas(int entries) {
    QByteArray alphas;
    for (int i = 0; i < entries; ++i) {
        alphas.append(static_cast<char>(i * 71 % 256));
    }
    return alphas;
}

struct KindCase {
    const char* name;
    HandMadePng png;
};

class EveryKindOfPng : public ::testing::TestWithParam<KindCase> {};

// A canvas of the picture's own size, one pixel for one: every pixel's level and transparency is compared.
TEST_P(EveryKindOfPng, GivesWhatQtsWholeDecodingGives) {
    const HandMadePng& kind = GetParam().png;
    const QByteArray png = kind.File();
    // No turn, no flip, no scaling, and a canvas of the picture's own size, so every pixel reaches
    // the result without resampling.
    const PictureGeometry pixelForPixel{Rotation::None, Flip::None, Fit::None, {kind.width, kind.height}};
    QImage whole;
    // This is asserted because without Qt's picture there is nothing to compare against.
    ASSERT_TRUE(whole.loadFromData(png, "png"));
    // Every kind listed must get a row reader; a null here means the decoder offers none for that
    // kind.
    ASSERT_NE(PictureDecoder::FromBytes(png, "k.png").StreamedPngRows(), nullptr);
    EXPECT_EQ(DecodeGrayPicture(png, "k.png", pixelForPixel), MakeGrayPicture(whole, pixelForPixel));
}

// Odd widths, so that the rows of pictures under 8 bits end within a byte.
INSTANTIATE_TEST_SUITE_P(
    ColourTypesAndDepths, EveryKindOfPng,
    ::testing::Values(
        KindCase{"Gray1", {37, 23, 1, 0, {}}},
        KindCase{"Gray2WithATransparentGray", {37, 23, 2, 0, {{"tRNS", BigEndian16(1)}}}},
        KindCase{"Gray4", {37, 23, 4, 0, {}}},
        KindCase{"Gray8WithATransparentGray", {37, 23, 8, 0, {{"tRNS", BigEndian16(91)}}}},
        KindCase{"Gray16WithATransparentGray", {37, 23, 16, 0, {{"tRNS", BigEndian16(0x5B5B)}}}},
        KindCase{"Rgb8", {37, 23, 8, 2, {}}},
        KindCase{"Rgb8WithATransparentColour",
                 {37, 23, 8, 2, {{"tRNS", BigEndian16(0) + BigEndian16(37) + BigEndian16(74)}}}},
        KindCase{"Rgb16", {37, 23, 16, 2, {}}}, KindCase{"GrayAlpha8", {37, 23, 8, 4, {}}},
        KindCase{"GrayAlpha16", {37, 23, 16, 4, {}}}, KindCase{"Rgba8", {37, 23, 8, 6, {}}},
        KindCase{"Rgba16", {37, 23, 16, 6, {}}}, KindCase{"Palette1", {37, 23, 1, 3, {{"PLTE", Palette(2)}}}},
        KindCase{"Palette4WithAlphasForSomeEntries",
                 {37, 23, 4, 3, {{"PLTE", Palette(16)}, {"tRNS", Alphas(9)}}}},
        KindCase{"Palette8WithAlphas", {37, 23, 8, 3, {{"PLTE", Palette(200)}, {"tRNS", Alphas(200)}}}}),
    [](const auto& row) { return std::string(row.param.name); });

// --- damage ---

QByteArray WithCrcBroken(const std::vector<PngChunk>& chunks, const std::string& type) {
    // After the 8-byte signature, each chunk takes 12 bytes beyond its data (length, type, data,
    // CRC), so the CRC of a chunk starting at `at` is at at + 8 + its data's size. Only the first
    // chunk of the named type is damaged, by XOR with 0x55.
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

// A 40 x 30 8-bit RGB picture with a note chunk. The note's data is given an explicit length of 14
// so that the NUL between keyword and text is kept.
const HandMadePng Rgb{40, 30, 8, 2, {{"tEXt", QByteArray("Comment\0a note", 14)}}};

std::vector<PngChunk> RgbChunks(const QByteArray& imageData) {
    return Rgb.Chunks(imageData);
}

// Image data for `rows` rows of Rgb. The header says 30, so 29 and 31 make data that is too short
// and too long.
QByteArray RgbData(int rows) {
    return Deflated(Filtered(Rgb.Rows(rows), Rgb.PixelBytes()));
}

struct DamageCase {
    const char* name;
    std::function<QByteArray()> damaged;
    std::string reason;  // empty: the picture is shown as the good file's
};

class DamagedPng : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedPng, IsRefusedWithItsReasonOrShownAsLibpngHasIt) {
    const QByteArray damaged = GetParam().damaged();
    if (GetParam().reason.empty()) {
        // An empty reason means the damage is tolerated, and the picture must equal the good
        // file's.
        EXPECT_EQ(DecodeGrayPicture(damaged, "d.png", {}), DecodeGrayPicture(Rgb.File(), "good.png", {}));
        return;
    }
    try {
        DecodeGrayPicture(damaged, "d.png", {});
        FAIL() << "no error";
    } catch (const PictureError& error) {
        EXPECT_EQ(error.what(), "'d.png' could not be decoded: " + GetParam().reason);
    }
}

// A broken CRC on the note chunk, and data beyond the last row, both leave the picture as the good
// file gives it.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedPng,
    ::testing::Values(
        DamageCase{"NoteCrc", [] { return WithCrcBroken(RgbChunks(RgbData(30)), "tEXt"); }, ""},
        DamageCase{"DataBeyondTheLastRow", [] { return PngFile(RgbChunks(RgbData(31))); }, ""},
        DamageCase{"PictureCrc", [] { return WithCrcBroken(RgbChunks(RgbData(30)), "IDAT"); },
                   "its IDAT chunk's CRC does not match its content"},
        DamageCase{"CompressedData",
                   [] {
                       QByteArray data = RgbData(30);
                       // Bits flipped mid-stream break the deflated data itself.
                       data[data.size() / 2] = static_cast<char>(data[data.size() / 2] ^ 0x7F);
                       return PngFile(RgbChunks(data));
                   },
                   "its compressed image data is damaged"},
        DamageCase{"AdlerChecksum",
                   [] {
                       QByteArray data = RgbData(30);
                       // The last four bytes of a zlib stream are its Adler-32 checksum, so this
                       // spoils only the check, not the data before it.
                       data[data.size() - 1] = static_cast<char>(data[data.size() - 1] ^ 0x01);
                       return PngFile(RgbChunks(data));
                   },
                   "its compressed image data is damaged"},
        DamageCase{"PresetDictionary",
                   [] { return PngFile(RgbChunks(DeflatedWithADictionary(Filtered(Rgb.Rows(30), 3)))); },
                   "its compressed image data is damaged"},
        DamageCase{"DataEndsEarly", [] { return PngFile(RgbChunks(RgbData(29))); },
                   "its image data ends before its last row"},
        DamageCase{"UnknownFilter",
                   [] {
                       QByteArray filtered = Filtered(Rgb.Rows(30), Rgb.PixelBytes());
                       // Each filtered row is one filter byte plus 120 data bytes, so 5 * 121 =
                       // 605 is the filter byte of row 5. A value of 7 is above the highest
                       // filter, 4.
                       filtered[5 * (1 + Rgb.RowBytes())] = 7;
                       return PngFile(RgbChunks(Deflated(filtered)));
                   },
                   "a row has a filter no PNG knows (7)"}),
    [](const auto& row) { return std::string(row.param.name); });

// A tRNS chunk whose CRC does not match is dropped, and the picture shown opaque.
TEST(DamagedPng, ADamagedTransparencyChunkIsDropped) {
    // Both shapes give the same rows, so keyed's image data serves for opaque too. The key 91
    // matches the first byte of row 1, which would be transparent if the chunk were kept.
    const HandMadePng keyed{37, 23, 8, 0, {{"tRNS", BigEndian16(91)}}};
    const HandMadePng opaque{37, 23, 8, 0, {}};
    const QByteArray data = Deflated(Filtered(keyed.Rows(23), 1));
    const QByteArray damaged = WithCrcBroken(keyed.Chunks(data), "tRNS");
    // The row reader itself reports no transparency once the chunk's CRC fails.
    ASSERT_FALSE(PictureDecoder::FromBytes(damaged, "t.png").StreamedPngRows()->HasTransparency());
    EXPECT_EQ(DecodeGrayPicture(damaged, "t.png", {}), DecodeGrayPicture(opaque.File(), "o.png", {}));
}

// A face that no longer wants the picture stops it between two rows.
TEST(PngRows, AStopBetweenRowsAbandonsTheReading) {
    const QByteArray png = Rgb.File();
    std::stop_source stop;
    // The decoder is given the stop token, so the row reader made from it can see the request.
    PictureDecoder decoder = PictureDecoder::FromBytes(png, "s.png", stop.get_token());
    const std::unique_ptr<PngRows> rows = decoder.StreamedPngRows();
    ASSERT_NE(rows, nullptr);
    std::vector<std::uint8_t> levels(static_cast<std::size_t>(Rgb.width));
    // The first row is read before the stop is requested, so only the later read must throw
    // FramesAbandoned.
    rows->Next(levels.data(), nullptr);
    stop.request_stop();
    EXPECT_THROW(rows->Next(levels.data(), nullptr), FramesAbandoned);
}

// Rows filtered all alike, by each filter in turn, over pixels of every size the filters see.
TEST(PngRows, EachFilterAloneGivesThePicture) {
    // These kinds have pixels of 1, 2, 3, 4, 6 and 8 bytes, so the filters that look left are
    // tried at every distance the formats here use.
    for (const HandMadePng& kind :
         {HandMadePng{37, 23, 8, 0, {}}, HandMadePng{37, 23, 8, 4, {}}, HandMadePng{37, 23, 8, 2, {}},
          HandMadePng{37, 23, 8, 6, {}}, HandMadePng{37, 23, 16, 2, {}}, HandMadePng{37, 23, 16, 6, {}}}) {
        // Filter 0 stores the raw bytes, and is the reference each other filter must match.
        const QByteArray unfiltered =
            PngFile(kind.Chunks(Deflated(Filtered(kind.Rows(23), kind.PixelBytes(), 0))));
        for (int filter = 1; filter <= 4; ++filter) {
            const QByteArray png =
                PngFile(kind.Chunks(Deflated(Filtered(kind.Rows(23), kind.PixelBytes(), filter))));
            EXPECT_EQ(DecodeGrayPicture(png, "f.png", {}), DecodeGrayPicture(unfiltered, "u.png", {}))
                << "colour type " << kind.colourType << ", " << kind.bitDepth << " bits, filter " << filter;
        }
    }
}

// --- still or moving ---

struct FramesCase {
    const char* name;
    std::function<QByteArray()> bytes;
    bool mayHoldSeveral;
};

class StillOrMoving : public ::testing::TestWithParam<FramesCase> {};

TEST_P(StillOrMoving, IsToldFromTheFilesStart) {
    ScratchDirectory scratch;
    // The file is written without an extension, so the answer comes from its bytes alone.
    const std::string path = scratch.Write("picture", Bytes(GetParam().bytes()));
    EXPECT_EQ(MayHoldSeveralFrames(path), GetParam().mayHoldSeveral);
}

// CutShortPng keeps 20 bytes: the 8-byte signature and only part of the 25-byte header chunk. That
// is too little to tell, so the file counts as possibly moving.
INSTANTIATE_TEST_SUITE_P(
    Files, StillOrMoving,
    ::testing::Values(
        FramesCase{"StillPng", [] { return Rgb.File(); }, false},
        FramesCase{"Jpeg", [] { return Encoded(Shaded(20, 10), "jpg"); }, false},
        FramesCase{
            "AnimatedPng",
            [] {
                const QImage frame = Shaded(8, 8);
                return PngFile(ApngChunks({8, 8}, {ApngFrame{frame, {}}, ApngFrame{frame.mirrored(), {}}}));
            },
            true},
        FramesCase{"Gif", [] { return TwoColourAnimatedGif(8, 8, {}); }, true},
        FramesCase{"CutShortPng", [] { return Rgb.File().left(20); }, true}),
    [](const auto& row) { return std::string(row.param.name); });

// A file that cannot be opened is not called still either.
TEST(StillOrMoving, AFileThatCannotBeReadMayHoldSeveral) {
    ScratchDirectory scratch;
    EXPECT_TRUE(MayHoldSeveralFrames(scratch.Path("missing.png")));
}

}  // namespace
}  // namespace lcd::testing
