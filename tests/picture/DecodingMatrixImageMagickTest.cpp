// SPDX-License-Identifier: GPL-3.0-or-later
// The decoding chain (PictureDecoder, then GrayRows) against ImageMagick's own decoding of the same file:
// every format Qt's readers take here, in every depth it holds, at heights that take several of GrayRows'
// tiles, pixel for pixel; and a PNG's rows read one at a time (PngRows), with their transparency. ImageMagick
// writes each file here and reads it back as 16-bit RGBA; the gray level each of its pixels must have is
// worked out from that: laid on white, rounded to 8 bits, and the channels weighed as Qt's qGray weighs them.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "OutsideProgram.h"
#include "ProgramRun.h"
#include "ScratchDirectory.h"
#include "picture/GrayRows.h"
#include "picture/PictureDecoder.h"
#include "picture/PngRows.h"

namespace lcd::testing {
namespace {

// One column more than the display, so that each of GrayRows' tiles holds 31 rows and every height below
// spans two tiles at least, and an odd width, so that the rows of one-bit and four-bit pictures end within
// a byte.
constexpr int Width = 129;

struct DecodeCase {
    std::string name;
    std::string making;  // ImageMagick's options after the picture is drawn, then the file: "{}" its path
    bool transparent;    // the picture fades from opaque at the top to clear at the bottom
};

// The cases of tests/picture/decoding-matrix.txt, which the fuzz run draws its seeds from too.
std::vector<DecodeCase> Cases() {
    std::vector<DecodeCase> cases;
    std::ifstream table(LCD_DECODING_MATRIX);
    for (std::string line; std::getline(table, line);) {
        const std::size_t first = line.find('|');
        const std::size_t second = line.rfind('|');
        if (line.empty() || line.front() == '#' || first == second) {
            continue;
        }
        cases.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1),
                         line.substr(second + 1) == "1"});
    }
    if (cases.empty()) {
        cases.push_back({});  // a case of no name, which fails saying the table could not be read
    }
    return cases;
}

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

// How transparent the pixel whose four 16-bit samples start at `at` is: 255 - its alpha rounded to 8 bits.
int Transparency(const std::string& rgba, std::size_t at) {
    return 255 - static_cast<int>((Sample(rgba, at + 6) + 128) / 257);
}

// Compares rows of levels, or of transparency, with what ImageMagick's pixels give, counting the pixels
// that differ and reporting the first few.
class RowChecker {
  public:
    RowChecker(const std::string& rgba, int (*expected)(const std::string&, std::size_t), std::string what)
        : rgba_(rgba), expected_(expected), what_(std::move(what)) {}

    void Check(int y, const std::vector<std::uint8_t>& row) {
        for (int x = 0; x < Width; ++x) {
            const int expected =
                expected_(rgba_, (static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)) * 8);
            const int got = row[static_cast<std::size_t>(x)];
            if (got != expected && ++differing_ <= 5) {
                ADD_FAILURE() << what_ << " at " << x << ", " << y << ": " << got << ", ImageMagick's "
                              << expected;
            }
        }
    }

    int Differing() const { return differing_; }

  private:
    const std::string& rgba_;
    int (*expected_)(const std::string&, std::size_t);
    std::string what_;
    int differing_ = 0;
};

class DecodingMatrixTest : public ::testing::TestWithParam<std::tuple<DecodeCase, int>> {};

TEST_P(DecodingMatrixTest, EveryPixelIsImageMagicksLaidOnWhite) {
    ASSERT_TRUE(ProgramInstalled("convert", "imagemagick"));
    const auto& [decodeCase, height] = GetParam();
    ScratchDirectory scratch;
    const std::string stem = scratch.Path("picture");
    ASSERT_FALSE(decodeCase.name.empty()) << "no case could be read from " << LCD_DECODING_MATRIX;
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
    RowChecker qtLevels(decoded.output, Level, "Qt's format " + std::to_string(frame.format()) + ": level");
    for (int y = 0; y < height; ++y) {
        rows.Read(y, 0, Width, levels.data());
        qtLevels.Check(y, levels);
    }
    EXPECT_EQ(qtLevels.Differing(), 0) << "pixels that differ, of " << Width * height;

    // Every PNG but an interlaced one is read a row at a time too.
    PictureDecoder decoder = PictureDecoder::OpenFile(path);
    const std::unique_ptr<PngRows> streamed = decoder.StreamedPngRows();
    const bool png = decodeCase.name.starts_with("Png");
    ASSERT_EQ(streamed != nullptr, png && decodeCase.name.find("Interlaced") == std::string::npos);
    if (!streamed) {
        return;
    }
    ASSERT_EQ(streamed->Size(), (PixelSize{Width, height}));
    EXPECT_EQ(streamed->HasTransparency(), decodeCase.transparent);
    std::vector<std::uint8_t> transparency(Width);
    RowChecker streamedLevels(decoded.output, Level, "streamed level");
    RowChecker streamedTransparency(decoded.output, Transparency, "streamed transparency");
    for (int y = 0; y < height; ++y) {
        std::fill(transparency.begin(), transparency.end(), std::uint8_t{0});
        streamed->Next(levels.data(), transparency.data());
        streamedLevels.Check(y, levels);
        streamedTransparency.Check(y, transparency);
    }
    EXPECT_EQ(streamedLevels.Differing(), 0) << "pixels that differ, of " << Width * height;
    EXPECT_EQ(streamedTransparency.Differing(), 0) << "pixels that differ, of " << Width * height;
}

INSTANTIATE_TEST_SUITE_P(FormatsDepthsAndHeights, DecodingMatrixTest,
                         ::testing::Combine(::testing::ValuesIn(Cases()), ::testing::ValuesIn(Heights)),
                         [](const auto& row) {
                             const std::string& name = std::get<0>(row.param).name;
                             return (name.empty() ? std::string("NoTable") : name) + "_" +
                                    std::to_string(std::get<1>(row.param));
                         });

}  // namespace
}  // namespace lcd::testing
