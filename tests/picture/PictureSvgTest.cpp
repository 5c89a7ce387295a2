// SPDX-License-Identifier: GPL-3.0-or-later
// SVG pictures, which Qt draws with its font database: this program creates the QGuiApplication that a
// caller decoding SVG must create (on the offscreen platform unless another is chosen).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <QGuiApplication>
#include <string>

#include "PictureFixtures.h"
#include "ScratchDirectory.h"
#include "picture/OneBit.h"
#include "picture/PictureConverter.h"
#include "picture/PictureError.h"
#include "picture/SvgText.h"

namespace lcd::testing {
namespace {

// 200 x 100: a black square on the left half, a word in black on the right.
const QByteArray SquareAndText = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">
  <rect x="0" y="0" width="100" height="100" fill="black"/>
  <text x="110" y="70" font-family="sans-serif" font-size="60" fill="black">Hi</text>
</svg>
)";

TEST(PictureSvg, IsDrawnAtTheSizeItTakesOnTheDisplayTextAndAll) {
    // Contained at 0.64: 128 x 64, the square exactly columns 0-63, drawn there rather than scaled, so its
    // edge stays sharp.
    const GrayPicture gray = DecodeGrayPicture(SquareAndText, "square.svg", {});
    for (int y = 0; y < DisplayRows; ++y) {
        EXPECT_EQ(gray.level[At(63, y)], 0) << "row " << y;
        EXPECT_EQ(gray.level[At(64, y)], 255) << "row " << y;
    }
    const PageBuffer pages = ToOneBit(gray, {});
    int textPixels = 0;
    for (int y = 0; y < DisplayRows; ++y) {
        for (int x = 64; x < DisplayColumns; ++x) {
            textPixels += IsLit(pages, x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(textPixels, 50) << "the text was not drawn:\n" << Drawn(pages);
    EXPECT_LT(textPixels, 64 * 64 / 2) << Drawn(pages);
}

const std::string SvgStart =
    R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="20" height="10">)";

// An SVG of one <image> that links to `link`, as `attribute`.
std::string DrawingAFile(const std::string& link, const std::string& attribute = "xlink:href") {
    return SvgStart + R"(<image width="20" height="10" )" + attribute + "=\"" + link + "\"/></svg>";
}

// A gzip stream of the bytes (an .svgz), by zlib.
QByteArray Gzipped(const QByteArray& bytes) {
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray packed(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(bytes.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return packed;
}

// A gradient of `stops` stops filling the picture.
std::string Gradient(int stops) {
    std::string svg = SvgStart + R"(<defs><linearGradient id="g">)";
    for (int i = 0; i < stops; ++i) {
        svg += R"(<stop offset=")" + std::to_string(static_cast<double>(i) / stops) + R"(" stop-color="#)" +
               (i % 2 == 0 ? "000000" : "ffffff") + R"("/>)";
    }
    return svg + R"svg(</linearGradient></defs><rect width="20" height="10" fill="url(#g)"/></svg>)svg";
}

// A PNG that declares itself 20000 x 20000 (its image data empty), made by Python's zlib and struct.
const char* const HugePng =
    "iVBORw0KGgoAAAANSUhEUgAATiAAAE4gCAYAAADjcEY5AAAACElEQVR4nAMAAAAAAUgGidIAAAAASUVORK5CYII=";

// Files Qt would read for the picture: itself (the stack overflowed), a pipe (the reading blocked for ever).
TEST(PictureSvg, AnImageNamingTheSvgItselfIsRefused) {
    ScratchDirectory scratch;
    const std::string path = scratch.Path("self.svg");
    scratch.Write("self.svg", Bytes(QByteArray::fromStdString(DrawingAFile(path))));
    EXPECT_THROW(LoadGrayPicture(path, {}), PictureError);
}

TEST(PictureSvg, AnImageNamingAPipeIsRefusedWithoutOpeningIt) {
    ScratchDirectory scratch;
    const std::string pipe = scratch.Path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string path = scratch.Write("pipe.svg", Bytes(QByteArray::fromStdString(DrawingAFile(pipe))));
    try {
        LoadGrayPicture(path, {});
        FAIL() << "an SVG drawing a pipe was taken";
    } catch (const PictureError& error) {
        EXPECT_STREQ(error.what(), ("'" + path + "' draws the file '" + pipe +
                                    "'; SVG pictures that read other files are refused")
                                       .c_str());
    }
}

struct RefusedSvgCase {
    const char* name;
    QByteArray svg;
    const char* why;  // what the message says after the picture's name
};

class RefusedSvgTest : public ::testing::TestWithParam<RefusedSvgCase> {};

TEST_P(RefusedSvgTest, IsRefusedWithTheReason) {
    try {
        DecodeGrayPicture(GetParam().svg, "p.svg", {});
        FAIL() << "the SVG was taken";
    } catch (const PictureError& error) {
        EXPECT_STREQ(error.what(), (std::string("'p.svg' ") + GetParam().why).c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(
    HostileOrBroken, RefusedSvgTest,
    ::testing::Values(
        RefusedSvgCase{"ARelativeName", QByteArray::fromStdString(DrawingAFile("other.png")),
                       "draws the file 'other.png'; SVG pictures that read other files are refused"},
        RefusedSvgCase{"AnHrefWithoutNamespace",
                       QByteArray::fromStdString(DrawingAFile("/etc/passwd", "href")),
                       "draws the file '/etc/passwd'; SVG pictures that read other files are refused"},
        RefusedSvgCase{
            "AStyleSheetFromAFile",
            QByteArray::fromStdString(R"(<?xml-stylesheet type="text/css" href="/dev/stdin"?>)" + SvgStart +
                                      "</svg>"),
            "asks for a style sheet from another file; SVG pictures that read other files are refused"},
        // An SVG inside a data: URL is checked as the picture itself is: here it names a file.
        RefusedSvgCase{"AFileNamedByAnSvgInsideADataUrl",
                       QByteArray::fromStdString(DrawingAFile(
                           "data:image/svg+xml;base64," +
                           QByteArray::fromStdString(DrawingAFile("other.svg")).toBase64().toStdString())),
                       "draws the file 'other.svg'; SVG pictures that read other files are refused"},
        RefusedSvgCase{
            "AHugePictureInsideADataUrl",
            QByteArray::fromStdString(DrawingAFile(std::string("data:image/png;base64,") + HugePng)),
            "holds a picture of 20000 x 20000; pictures over 100 megapixels are refused"},
        RefusedSvgCase{"AGradientOfTooManyStops", QByteArray::fromStdString(Gradient(MaxGradientStops + 1)),
                       "has a gradient of over 1000 stops; longer ones are refused"},
        // A megabyte of gzip would unpack to a gigabyte: the unpacking stops at the limit.
        RefusedSvgCase{"ABomb",
                       Gzipped(QByteArray::fromStdString(SvgStart + "<!--") + QByteArray(MaxSvgBytes, ' ') +
                               "--></svg>"),
                       "is an SVG picture of over 16 MiB of text; larger ones are refused"},
        RefusedSvgCase{"ACutGzipStream", Gzipped(QByteArray::fromStdString(Gradient(10))).chopped(30),
                       "ends before its picture does: the file is cut short"},
        RefusedSvgCase{"NotWellFormed", QByteArray::fromStdString(SvgStart + "<rect></svg>"),
                       "is not a well-formed SVG picture: Opening and ending tag mismatch. (line 1)"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PictureSvg, TakesWhatNeedsNoOtherFile) {
    // A white picture inside a data: URL, and a gradient of the most stops taken, black and white in turn.
    const QByteArray whitePng = Encoded(TwoColourPicture(4, 2, [](int, int) { return false; }), "png");
    const GrayPicture embedded = DecodeGrayPicture(
        QByteArray::fromStdString(DrawingAFile("data:image/png;base64," + whitePng.toBase64().toStdString())),
        "embedded.svg", {});
    EXPECT_EQ(embedded.level[At(10, 10)], 255);
    const GrayPicture gradient =
        DecodeGrayPicture(QByteArray::fromStdString(Gradient(MaxGradientStops)), "stops.svg", {});
    EXPECT_TRUE(gradient.inPicture[At(64, 32)]);
}

}  // namespace
}  // namespace lcd::testing

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
