// SPDX-License-Identifier: GPL-3.0-or-later
// The decoding chain (PictureDecoder, then GrayRows) against ImageMagick's own decoding of the same file:
// every format Qt's readers take here, in every depth it holds, at heights that take several of GrayRows'
// tiles, pixel for pixel. ImageMagick writes each file here and reads it back as 16-bit RGBA; the gray level
// each of its pixels must have is worked out from that: laid on white, rounded to 8 bits, and the channels
// weighed as Qt's qGray weighs them.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "OutsideProgram.h"
#include "ProgramRun.h"
#include "ScratchDirectory.h"
#include "drawing/GrayRows.h"
#include "drawing/PictureDecoder.h"

namespace lcd::testing {
namespace {

// One column more than the display, so that each of GrayRows' tiles holds 31 rows and every height below
// spans two tiles at least, and an odd width, so that the rows of one-bit and four-bit pictures end within
// a byte.
constexpr int Width = 129;

struct DecodeCase {
    const char* name;
    // ImageMagick's options after the picture is drawn, then the file written: "{}" stands for its path.
    const char* making;
    bool transparent;  // the picture fades from opaque at the top to clear at the bottom
};

// Every format x every depth it holds. A palette's colours and the samples of a 16-bit PGM or PPM are first
// made 8-bit ones (widened as v * 257 where 16 bits are written): ImageMagick rounds 16 bits (a TIFF
// palette's, an XPM colour's, a PGM's or PPM's) to the nearest 8-bit level where Qt's readers cut them, a
// level lower. A 16-bit BMP is left out: Qt's reader widens its 5 and 6-bit channels by shifting them
// (white becomes 248, 252, 248), ImageMagick's to the full range.
const DecodeCase Cases[] = {
    {"PngPalette1", "-colors 2 -type palette -define png:exclude-chunks=bKGD png:{}.png", false},
    {"PngPalette2", "-colors 4 -type palette -define png:exclude-chunks=bKGD png:{}.png", false},
    {"PngPalette4", "-colors 16 -type palette -define png:exclude-chunks=bKGD png:{}.png", false},
    {"PngPalette8", "-colors 256 -type palette png8:{}.png", false},
    {"PngPaletteTransparent", "-colors 200 png8:{}.png", true},
    {"PngGray1",
     "-colorspace gray -threshold 50% -define png:bit-depth=1 -define png:color-type=0 png:{}.png", false},
    {"PngGray2", "-colorspace gray -depth 2 -define png:bit-depth=2 -define png:color-type=0 png:{}.png",
     false},
    {"PngGray4", "-colorspace gray -depth 4 -define png:bit-depth=4 -define png:color-type=0 png:{}.png",
     false},
    {"PngGray8", "-colorspace gray -depth 8 -define png:bit-depth=8 -define png:color-type=0 png:{}.png",
     false},
    {"PngGray16", "-colorspace gray -define png:bit-depth=16 -define png:color-type=0 png:{}.png", false},
    {"PngGrayAlpha8", "-colorspace gray -depth 8 -define png:bit-depth=8 -define png:color-type=4 png:{}.png",
     true},
    {"PngGrayAlpha16", "-colorspace gray -define png:bit-depth=16 -define png:color-type=4 png:{}.png", true},
    {"PngRgb8", "-depth 8 -define png:bit-depth=8 -define png:color-type=2 png:{}.png", false},
    {"PngRgba8", "-depth 8 -define png:bit-depth=8 -define png:color-type=6 png:{}.png", true},
    {"PngRgb16", "-define png:bit-depth=16 png48:{}.png", false},
    {"PngRgba16", "-define png:bit-depth=16 png64:{}.png", true},
    {"PngInterlacedPalette4",
     "-colors 16 -type palette -define png:exclude-chunks=bKGD -interlace PNG png:{}.png", false},
    {"PngInterlacedGray16",
     "-colorspace gray -define png:bit-depth=16 -define png:color-type=0 -interlace PNG png:{}.png", false},
    {"PngInterlacedRgba8",
     "-depth 8 -define png:bit-depth=8 -define png:color-type=6 -interlace PNG png:{}.png", true},
    {"JpegGray", "-colorspace gray -quality 90 jpg:{}.jpg", false},
    {"JpegColour", "-quality 90 jpg:{}.jpg", false},
    {"JpegColourUnsubsampled", "-quality 90 -sampling-factor 1x1 jpg:{}.jpg", false},
    {"JpegProgressive", "-quality 90 -interlace JPEG jpg:{}.jpg", false},
    {"GifPalette1", "-colors 2 gif:{}.gif", false},
    {"GifPalette2", "-colors 4 gif:{}.gif", false},
    {"GifPalette4", "-colors 16 gif:{}.gif", false},
    {"GifPalette8", "-colors 256 gif:{}.gif", false},
    {"GifInterlaced", "-colors 64 -interlace GIF gif:{}.gif", false},
    {"GifTransparent", "-colors 64 gif:{}.gif", true},
    {"BmpPalette1", "-colors 2 -type palette bmp3:{}.bmp", false},
    {"BmpPalette4", "-colors 16 -type palette bmp3:{}.bmp", false},
    {"BmpPalette8", "-colors 256 -type palette -compress none bmp3:{}.bmp", false},
    {"BmpRunLength8", "-colors 256 -type palette -compress RLE bmp3:{}.bmp", false},
    {"BmpRgb24", "-type truecolor bmp3:{}.bmp", false},
    {"BmpRgba32", "-type truecoloralpha bmp:{}.bmp", true},
    {"PbmBinary", "-colorspace gray -colors 2 pbm:{}.pbm", false},
    {"PbmPlain", "-colorspace gray -colors 2 -compress none pbm:{}.pbm", false},
    {"PgmBinary8", "-colorspace gray -depth 8 pgm:{}.pgm", false},
    {"PgmBinary16", "-colorspace gray -depth 8 -depth 16 pgm:{}.pgm", false},
    {"PgmPlain", "-colorspace gray -depth 8 -compress none pgm:{}.pgm", false},
    {"PpmBinary8", "-depth 8 ppm:{}.ppm", false},
    {"PpmBinary16", "-depth 8 -depth 16 ppm:{}.ppm", false},
    {"PpmPlain", "-depth 8 -compress none ppm:{}.ppm", false},
    {"Xbm", "-colorspace gray -colors 2 xbm:{}.xbm", false},
    {"XpmFewColours", "-depth 8 -colors 16 xpm:{}.xpm", false},
    {"XpmManyColours", "-depth 8 -colors 250 xpm:{}.xpm", false},
    {"XpmTransparent", "-depth 8 -colors 16 xpm:{}.xpm", true},
    {"TiffBilevel", "-colorspace gray -colors 2 -type bilevel tiff:{}.tif", false},
    {"TiffBilevelGroup4", "-colorspace gray -colors 2 -type bilevel -compress group4 tiff:{}.tif", false},
    {"TiffGray4", "-colorspace gray -depth 4 tiff:{}.tif", false},
    {"TiffPalette4", "-depth 8 -colors 16 -type palette -depth 4 tiff:{}.tif", false},
    {"TiffPalette8", "-colors 256 -type palette -depth 8 tiff:{}.tif", false},
    {"TiffGray8", "-colorspace gray -depth 8 tiff:{}.tif", false},
    {"TiffGray16", "-colorspace gray -depth 16 tiff:{}.tif", false},
    {"TiffRgb8", "-depth 8 -compress lzw tiff:{}.tif", false},
    {"TiffRgba8", "-depth 8 tiff:{}.tif", true},
    {"TiffRgba16", "-depth 16 tiff:{}.tif", true},
    {"TiffTiled", "-depth 8 -define tiff:tile-geometry=32x32 tiff:{}.tif", false},
    {"WebpLossless", "-define webp:lossless=true webp:{}.webp", false},
    {"WebpLosslessTransparent", "-define webp:lossless=true webp:{}.webp", true},
    {"WebpLossy", "-quality 80 webp:{}.webp", false},
};

const int Heights[] = {64, 65, 100, 1000};

std::string Replaced(std::string text, const std::string& path) {
    for (std::size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at + path.size())) {
        text.replace(at, 2, path);
    }
    return text;
}

// The picture drawn: ImageMagick's plasma with a fixed seed (colours and shades everywhere), and for a
// transparent case an alpha falling from 255 at the top to 0 at the bottom.
std::string Drawing(int height, bool transparent) {
    const std::string size = "-size " + std::to_string(Width) + "x" + std::to_string(height);
    std::string drawing = size + " -seed 1 plasma:fractal";
    if (transparent) {
        drawing += " '(' " + size + " gradient:white-black ')' -alpha off -compose CopyOpacity -composite";
    }
    return drawing;
}

// A 16-bit sample as ImageMagick writes it with -endian LSB.
std::uint32_t Sample(const std::string& rgba, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(rgba[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(rgba[at + 1])) << 8;
}

// c over white at alpha a, both of 16 bits, rounded to the nearest 8-bit level.
int OnWhite(std::uint32_t c, std::uint32_t a) {
    const std::uint64_t sum = std::uint64_t{c} * a + std::uint64_t{65535} * (65535 - a);
    const auto laid = static_cast<std::uint32_t>((sum + 32767) / 65535);
    return static_cast<int>((laid + 128) / 257);
}

// The level of the pixel whose four 16-bit samples start at `at`.
int Level(const std::string& rgba, std::size_t at) {
    const std::uint32_t a = Sample(rgba, at + 6);
    return qGray(OnWhite(Sample(rgba, at), a), OnWhite(Sample(rgba, at + 2), a),
                 OnWhite(Sample(rgba, at + 4), a));
}

class DecodingMatrixTest : public ::testing::TestWithParam<std::tuple<DecodeCase, int>> {};

TEST_P(DecodingMatrixTest, EveryPixelIsImageMagicksLaidOnWhite) {
    ASSERT_TRUE(ProgramInstalled("convert", "imagemagick"));
    const auto& [decodeCase, height] = GetParam();
    ScratchDirectory scratch;
    const std::string stem = scratch.Path("picture");
    const std::string making = Replaced(decodeCase.making, stem);
    const std::string command = "convert " + Drawing(height, decodeCase.transparent) + " " + making;
    ASSERT_EQ(RunProgram(command).status, 0) << command;
    const std::string path = making.substr(making.rfind(':') + 1);

    const ProgramRun decoded = RunProgram("convert " + ShellQuoted(path) + " -depth 16 -endian LSB rgba:-");
    ASSERT_EQ(decoded.status, 0) << "ImageMagick could not read back " << path;
    ASSERT_EQ(decoded.output.size(), static_cast<std::size_t>(Width * height * 8));

    QImage frame = PictureDecoder::OpenFile(path).DecodeFrame({Rotation::None, Flip::None, Fit::None});
    ASSERT_EQ(frame.width(), Width);
    ASSERT_EQ(frame.height(), height);
    GrayRows rows(frame);
    std::vector<std::uint8_t> levels(Width);
    int differing = 0;
    for (int y = 0; y < height; ++y) {
        rows.Read(y, 0, Width, levels.data());
        for (int x = 0; x < Width; ++x) {
            const int expected = Level(
                decoded.output, (static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)) * 8);
            if (levels[static_cast<std::size_t>(x)] != expected && ++differing <= 5) {
                ADD_FAILURE() << "at " << x << ", " << y << " (Qt's format " << frame.format() << "): level "
                              << int{levels[static_cast<std::size_t>(x)]} << ", ImageMagick's " << expected;
            }
        }
    }
    EXPECT_EQ(differing, 0) << "pixels that differ, of " << Width * height;
}

INSTANTIATE_TEST_SUITE_P(FormatsDepthsAndHeights, DecodingMatrixTest,
                         ::testing::Combine(::testing::ValuesIn(Cases), ::testing::ValuesIn(Heights)),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) + "_" +
                                    std::to_string(std::get<1>(row.param));
                         });

}  // namespace
}  // namespace lcd::testing
