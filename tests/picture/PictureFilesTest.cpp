// SPDX-License-Identifier: GPL-3.0-or-later
// The display picture as files, each format's bytes worked out by hand.
#include "picture/PictureFiles.h"
#include "picture/PictureFormats.h"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "PictureFixtures.h"
#include "ScratchDirectory.h"
#include "picture/BitmapExport.h"
#include "picture/BitmapImport.h"

namespace lcd::testing {
namespace {

// Three lit pixels: the top left corner, (9, 5) and the bottom right corner.
PageBuffer ThreePixels() {
    // The two corners test both ends of the page buffer. (9, 5) sits off a byte boundary in every
    // layout.
    return PagesWhere(
        [](int x, int y) { return (x == 0 && y == 0) || (x == 9 && y == 5) || (x == 127 && y == 63); });
}

// The values of every "0x.." in a text, in order.
std::vector<std::uint8_t> HexValues(const std::string& text) {
    std::vector<std::uint8_t> values;
    // Only the two hex digits after "0x" are captured, so comparing whole vectors works only if
    // the text holds no other "0x" pairs.
    const std::regex hex("0x([0-9a-fA-F]{2})");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), hex); it != std::sregex_iterator(); ++it) {
        // Base 16 turns a capture such as "a5" into 165.
        values.push_back(static_cast<std::uint8_t>(std::stoi((*it)[1].str(), nullptr, 16)));
    }
    return values;
}

std::string FileText(const std::string& path) {
    // Binary mode reads the bytes unchanged, so a BMP or PNG can be compared byte for byte with
    // the encoder's string.
    std::ifstream in(path, std::ios::binary);
    // Reads up to end of file. A file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One row of the extension table.
struct ExtensionCase {
    const char* name;
    std::string path;
    // Compared with the format's extension string, and also used to tell whether the format is a C
    // array.
    const char* extension;  // of the format chosen; nullptr for none
};

class ExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionTest, ChoosesTheFormatByTheExtensionInAnyCase) {
    const PictureFormat* format = PictureFormatFor(GetParam().path);
    // A path with no known extension has no format, and it is not taken as an animation file
    // either.
    if (GetParam().extension == nullptr) {
        EXPECT_EQ(format, nullptr);
        EXPECT_FALSE(HoldsAnimation(GetParam().path));
        return;
    }
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->extension, GetParam().extension);
    // Only the C arrays hold every frame of an animation, and only they and X bitmaps name their data.
    const bool cArray = format->extension == ".h" || format->extension == ".c";
    EXPECT_EQ(HoldsAnimation(GetParam().path), cArray);
    EXPECT_EQ(format->programMemory, cArray);
    EXPECT_EQ(format->named, cArray || format->extension == ".xbm");
}

// The cases show that the extension is the text after the last dot of the base name, in any case.
// A name that is only a dot and an extension ("dir/.png") has none, and a folder's extension does
// not count.
INSTANTIATE_TEST_SUITE_P(
    Names, ExtensionTest,
    ::testing::Values(ExtensionCase{"Header", "logo.h", ".h"}, ExtensionCase{"Source", "out/logo.c", ".c"},
                      ExtensionCase{"Xbm", "a.xbm", ".xbm"}, ExtensionCase{"PbmUpperCase", "A.PBM", ".pbm"},
                      ExtensionCase{"BmpMixedCase", "a.Bmp", ".bmp"}, ExtensionCase{"Png", "a.b.png", ".png"},
                      ExtensionCase{"Text", "forum.TXT", ".txt"}, ExtensionCase{"Jpeg", "a.jpg", nullptr},
                      ExtensionCase{"NoExtension", "png", nullptr},
                      ExtensionCase{"HiddenFileNamedLikeAnExtension", "dir/.png", nullptr},
                      ExtensionCase{"ExtensionOfTheFolder", "pictures.png/logo", nullptr}),
    [](const auto& row) { return std::string(row.param.name); });

// The list is compared whole, because the unknown-extension message below embeds the same text.
TEST(PictureFiles, TheExtensionsAreListedForMessages) {
    EXPECT_EQ(PictureFileExtensions(), ".bmp .png .pbm .xbm .txt .h .c");
}

// Three lit dots written out by hand: the top-left pixel, the last pixel of row 1 and the bottom-right one.
TEST(PictureFiles, TextIsSixtyFourLinesOfHashesAndDots) {
    // A byte index is page * 128 + column. 0x03 sets rows 0 and 1 of page 0, and bit 7 of page 7
    // is row 63.
    PageBuffer pages{};
    pages[0] = 0x03;              // column 0: rows 0 and 1
    pages[127] = 0x02;            // column 127: row 1
    pages[7 * 128 + 127] = 0x80;  // column 127: row 63
    std::string expected;
    // The expected text has one line per row: 128 characters, '#' for lit and '.' for unlit, each
    // ending in a newline.
    for (int row = 0; row < 64; ++row) {
        std::string line(128, '.');
        if (row == 0 || row == 1) {
            line[0] = '#';
        }
        if (row == 1 || row == 63) {
            line[127] = '#';
        }
        expected += line + "\n";
    }
    // EncodePictureFile picks the format from the name's extension and returns the file's contents
    // without writing anything.
    EXPECT_EQ(EncodePictureFile("dots.txt", pages), expected);
}

struct IdentifierCase {
    const char* name;
    std::string path;
    std::string identifier;
};

class IdentifierTest : public ::testing::TestWithParam<IdentifierCase> {};

// Also checks that every made identifier passes IsCIdentifier, so the two functions agree.
TEST_P(IdentifierTest, MakesTheBaseNameACIdentifier) {
    EXPECT_EQ(CIdentifierFor(GetParam().path), GetParam().identifier);
    EXPECT_TRUE(IsCIdentifier(CIdentifierFor(GetParam().path)));
}

// The base name loses its extension, and any other character becomes '_'. A leading digit or
// underscore gets "picture_" in front, and a keyword gets "_picture" behind. Each byte outside
// ASCII becomes its own '_', so the non-ASCII name starts with '_' and takes the prefix.
INSTANTIATE_TEST_SUITE_P(Names, IdentifierTest,
                         ::testing::Values(IdentifierCase{"Plain", "dir/logo.h", "logo"},
                                           IdentifierCase{"Dashes", "my-logo v2.c", "my_logo_v2"},
                                           IdentifierCase{"LeadingDigit", "2x.h", "picture_2x"},
                                           IdentifierCase{"LeadingUnderscore", "_x.h", "picture__x"},
                                           IdentifierCase{"Keyword", "int.h", "int_picture"},
                                           IdentifierCase{"NotAscii", "\xc3\xa9t\xc3\xa9.h",
                                                          "picture___t__"}),
                         [](const auto& row) { return std::string(row.param.name); });

// A leading underscore, a keyword such as static and the reserved _Bool are refused as well as
// malformed names, matching the cases that CIdentifierFor rewrites.
TEST(PictureFiles, OnlyOrdinaryIdentifiersAreCIdentifiers) {
    EXPECT_TRUE(IsCIdentifier("splash_2"));
    EXPECT_TRUE(IsCIdentifier("Logo"));
    EXPECT_FALSE(IsCIdentifier(""));
    EXPECT_FALSE(IsCIdentifier("2x"));
    EXPECT_FALSE(IsCIdentifier("_x"));
    EXPECT_FALSE(IsCIdentifier("a-b"));
    EXPECT_FALSE(IsCIdentifier("static"));
    EXPECT_FALSE(IsCIdentifier("_Bool"));
}

// The header "P4\n128 64\n" is 10 bytes, and then each row is 16 bytes with the most significant
// bit leftmost. Column 9 is byte 9 / 8 = 1, bit 7 - 9 % 8 = 6, so 0x40 at index 10 + 80 + 1 = 91.
TEST(PictureFiles, PbmIsOneBitRowsTheLeftmostPixelHighest) {
    std::string expected = "P4\n128 64\n" + std::string(1024, '\0');
    expected[10] = '\x80';                 // row 0, column 0
    expected[10 + 5 * 16 + 1] = '\x40';    // row 5, column 9: second byte, second bit from the top
    expected[10 + 63 * 16 + 15] = '\x01';  // row 63, column 127
    EXPECT_EQ(EncodePictureFile("a.pbm", ThreePixels()), expected);
}

// X bitmaps put the leftmost pixel in the least significant bit. Column 9 is byte 1, bit 1, so
// 0x02, and column 127 is byte 15, bit 7, so 0x80.
TEST(PictureFiles, XbmIsRowsTheLeftmostPixelLowestOneLit) {
    const std::string text = EncodePictureFile("splash.xbm", ThreePixels());
    // rfind from position 0 returns 0 only when the text starts with the given prefix. The array
    // and macro names come from the file's base name.
    EXPECT_EQ(
        text.rfind(
            "#define splash_width 128\n#define splash_height 64\nstatic unsigned char splash_bits[] = {\n",
            0),
        0U)
        << text;
    std::vector<std::uint8_t> expected(1024, 0);
    expected[0] = 0x01;             // row 0, column 0
    expected[5 * 16 + 1] = 0x02;    // row 5, column 9
    expected[63 * 16 + 15] = 0x80;  // row 63, column 127
    EXPECT_EQ(HexValues(text), expected);
    EXPECT_EQ(text.substr(text.size() - 3), "};\n");
}

// A page layout with a different value in every byte that matters: bytes 0, 1, 127, 128 and 1023.
PageBuffer MarkedBytes() {
    // Byte 0 starts the buffer, 127 ends page 0, 128 starts page 1 and 1023 ends the buffer. Byte
    // 1 uses bit 7, the other end of a byte.
    PageBuffer pages{};
    pages[0] = 0x01;
    pages[1] = 0x80;
    pages[127] = 0x3c;
    pages[128] = 0xa5;
    pages[1023] = 0xff;
    return pages;
}

// The guard is the base name in capitals with _H. The array is static, holds 1024 bytes in page
// order, and its comment states the layout.
TEST(PictureFiles, AHeaderHoldsAStaticArrayInPageOrderBehindAGuard) {
    const std::string text = EncodePictureFile("logo.h", MarkedBytes());
    EXPECT_EQ(
        text.rfind(
            "#ifndef LOGO_H\n#define LOGO_H\n\n#include <stdint.h>\n\n"
            "/* 128 x 64 KS0108 picture: byte page * 128 + column, bit 0 the page's top row, 1 lit. */\n"
            "static const uint8_t logo[1024] = {\n",
            0),
        0U)
        << text;
    const PageBuffer pages = MarkedBytes();
    // Every byte appears in page order, zeros included.
    EXPECT_EQ(HexValues(text), std::vector<std::uint8_t>(pages.begin(), pages.end()));
    const std::string end = "};\n\n#endif /* LOGO_H */\n";
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

// A 10 x 10 canvas lit along its diagonal: row r's pixel is column r, byte (r / 8) * 10 + r, bit r % 8.
PageBuffer Diagonal() {
    PageBuffer pages{};
    for (int r = 0; r < 10; ++r) {
        pages[static_cast<std::size_t>((r / 8) * 10 + r)] |= static_cast<std::uint8_t>(1U << (r % 8));
    }
    return pages;
}

// A canvas 10 wide and 10 high, which needs two pages of 10 bytes, 20 in all.
constexpr CanvasSize TenByTen{10, 10};

TEST(PictureFiles, ACanvasKeepsTheDisplaysLayoutAtItsOwnWidthWithItsSizeBeside) {
    const std::string header = EncodePictureFile("icon.h", Diagonal(), {}, TenByTen);
    // A canvas that is not the display's size also declares its width and height beside the array.
    EXPECT_NE(header.find("static const uint8_t icon_width = 10;\nstatic const uint8_t icon_height = 10;\n"),
              std::string::npos)
        << header;
    EXPECT_NE(header.find("/* 10 x 10 KS0108 picture: byte page * 10 + column, bit 0 the page's top row, "
                          "1 lit. */\nstatic const uint8_t icon[20] = {\n"),
              std::string::npos)
        << header;
    // Pages 0 and 1 of 10 bytes: 0x01, 0x02, ... 0x80 on page 0, then 0x01, 0x02 at columns 8, 9 of page 1.
    EXPECT_EQ(HexValues(header),
              (std::vector<std::uint8_t>{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0,    0,
                                         0,    0,    0,    0,    0,    0,    0,    0,    0x01, 0x02}));
    // The C source has the same declarations without static, so other files can link to them.
    const std::string source = EncodePictureFile("icon.c", Diagonal(), {}, TenByTen);
    EXPECT_NE(source.find("\nconst uint8_t icon_width = 10;\nconst uint8_t icon_height = 10;\n"),
              std::string::npos)
        << source;
    EXPECT_NE(source.find("\nconst uint8_t icon[20] = {\n"), std::string::npos) << source;

    std::string text;
    // Text rows have the canvas width: row r has '#' at column r and dots elsewhere.
    for (int r = 0; r < 10; ++r) {
        text += std::string(static_cast<std::size_t>(r), '.') + "#" +
                std::string(static_cast<std::size_t>(9 - r), '.') + "\n";
    }
    EXPECT_EQ(EncodePictureFile("icon.txt", Diagonal(), {}, TenByTen), text);
    // Two bytes a row, the leftmost pixel highest: rows 0-7 in the first byte, rows 8 and 9 in the second.
    std::string pbm = "P4\n10 10\n";
    // Ten pixels need two bytes a row, most significant bit leftmost. Row 9 is the second byte,
    // 0x80 >> 1 = 0x40.
    for (int r = 0; r < 10; ++r) {
        pbm += r < 8 ? std::string{static_cast<char>(0x80 >> r), '\0'}
                     : std::string{'\0', static_cast<char>(0x80 >> (r - 8))};
    }
    EXPECT_EQ(EncodePictureFile("icon.pbm", Diagonal(), {}, TenByTen), pbm);
    EXPECT_EQ(EncodePictureFile("icon.xbm", Diagonal(), {}, TenByTen)
                  .rfind("#define icon_width 10\n#define icon_height 10\n", 0),
              0U);
    // The one-bit bitmap of that size: rows of 4 bytes (32 bits), 62 bytes of headers and palette.
    const std::string bmp = EncodePictureFile("icon.bmp", Diagonal(), {}, TenByTen);
    // 62 bytes are the 14-byte file header, the 40-byte info header and two 4-byte palette
    // entries. Each 10-pixel row is padded to 32 bits.
    EXPECT_EQ(bmp.size(), 62U + 10U * 4U);
    // Offsets 18 and 22 hold the low bytes of the little-endian width and height in the info
    // header.
    EXPECT_EQ(static_cast<unsigned char>(bmp[18]), 10);
    EXPECT_EQ(static_cast<unsigned char>(bmp[22]), 10);
}

// Each TimedFrame carries its pages, its duration and its canvas size.
TEST(PictureFiles, AnAnimationOfACanvasKeepsItsLayoutInEveryFrame) {
    const std::vector<TimedFrame> frames{{Diagonal(), std::chrono::milliseconds(40), TenByTen},
                                         {PageBuffer{}, std::chrono::milliseconds(60), TenByTen}};
    const std::string text = EncodeAnimationFile("blink.h", frames);
    EXPECT_NE(text.find("static const uint8_t blink_width = 10;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("static const uint8_t blink[2][20] = {\n"), std::string::npos) << text;
    // Two frames of 20 bytes each, with no bytes beyond the canvas.
    EXPECT_EQ(HexValues(text).size(), 40U);
}

TEST(PictureFiles, ASourceFileHoldsAnArrayOtherFilesCanReach) {
    // The options give the array's name, here in place of the file's base name, and leave program
    // memory off.
    const std::string text = EncodePictureFile("logo.c", MarkedBytes(), {"splash", false});
    EXPECT_EQ(text.find("#ifndef"), std::string::npos);
    // A source file has neither an include guard nor static declarations.
    EXPECT_EQ(text.find("static"), std::string::npos);
    EXPECT_NE(text.find("\nconst uint8_t splash[1024] = {\n"), std::string::npos) << text;
    EXPECT_EQ(HexValues(text).size(), 1024U);
}

TEST(PictureFiles, ProgmemPutsTheArrayInAnAvrsProgramMemory) {
    // An empty name falls back to the file's base name. Turning on the second option adds the AVR
    // include and the PROGMEM attribute.
    const std::string text = EncodePictureFile("logo.h", MarkedBytes(), {"", true});
    EXPECT_NE(text.find("#include <stdint.h>\n#include <avr/pgmspace.h>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("static const uint8_t logo[1024] PROGMEM = {\n"), std::string::npos) << text;
}

TEST(PictureFiles, ANameThatIsNoIdentifierIsRefused) {
    // Given names are not rewritten the way base names are: a name that is not an identifier is
    // refused for every named format.
    EXPECT_THROW(EncodePictureFile("logo.h", MarkedBytes(), {"2x", false}), std::invalid_argument);
    EXPECT_THROW(EncodePictureFile("logo.xbm", MarkedBytes(), {"my logo", false}), std::invalid_argument);
}

TEST(PictureFiles, BmpIsTheFileShowBMPReadsAndGivesTheSamePagesBack) {
    const PageBuffer pages = MarkedBytes();
    // The BMP format's bytes must match MakeBMPFile's exactly.
    const BMPFileBuffer bmp = MakeBMPFile(pages);
    EXPECT_EQ(EncodePictureFile("a.BMP", pages), std::string(bmp.begin(), bmp.end()));

    ScratchDirectory scratch;
    const std::string path = scratch.Path("back.bmp");
    SavePictureFile(path, pages);
    // LoadBMPFile must run before ConvertBMPToPages. The import must take the whole file and give
    // back the pages that were saved.
    BitmapImport import;
    import.LoadBMPFile(path);
    import.ConvertBMPToPages();
    EXPECT_EQ(import.LoadedByteCount, BMPFileSize);
    EXPECT_EQ(import.BMPPageBuffer, pages);
}

TEST(PictureFiles, PngIsLitBlackOnWhite) {
    const std::string png = EncodePictureFile("a.png", ThreePixels());
    // QImage decodes the PNG from memory, and qRgb values compare as opaque, so lit must be pure
    // black and unlit pure white.
    const QImage image = QImage::fromData(QByteArray(png.data(), static_cast<qsizetype>(png.size())), "PNG");
    ASSERT_EQ(image.size(), QSize(128, 64));
    for (int y = 0; y < DisplayRows; ++y) {
        for (int x = 0; x < DisplayColumns; ++x) {
            const bool lit = (x == 0 && y == 0) || (x == 9 && y == 5) || (x == 127 && y == 63);
            ASSERT_EQ(image.pixel(x, y), lit ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << x << ", " << y;
        }
    }
}

// The format is checked before any file is made, so a wrong extension leaves the scratch directory
// empty.
TEST(PictureFiles, AnUnknownExtensionIsItsOwnErrorAndWritesNothing) {
    ScratchDirectory scratch;
    const std::string path = scratch.Path("picture.jpg");
    // The error's message must name the path and list every known extension.
    try {
        SavePictureFile(path, MarkedBytes());
        FAIL() << "no error";
    } catch (const UnknownPictureExtension& error) {
        EXPECT_EQ(
            std::string(error.what()),
            "'" + path + "' does not end in one of .bmp .png .pbm .xbm .txt .h .c, so its format is unknown");
    }
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Root()));
}

// The folder "missing" does not exist, so the write itself fails.
TEST(PictureFiles, ASaveThatFailsSaysWhyAndLeavesNothing) {
    ScratchDirectory scratch;
    const std::string path = scratch.Path("missing/logo.h");
    try {
        SavePictureFile(path, MarkedBytes());
        FAIL() << "no error";
    } catch (const UnknownPictureExtension&) {
        FAIL() << "a failed save is not a wrong name";
    } catch (const std::runtime_error& error) {
        // The message must contain the path.
        EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
    // The failed save must not leave a partial file behind.
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Root()));
}

// Saving must write exactly the bytes that encoding returns for the same name.
TEST(PictureFiles, ASaveWritesExactlyTheEncodedBytes) {
    ScratchDirectory scratch;
    for (const char* name : {"a.h", "a.c", "a.xbm", "a.pbm", "a.bmp", "a.png"}) {
        SavePictureFile(scratch.Path(name), ThreePixels());
        EXPECT_EQ(FileText(scratch.Path(name)), EncodePictureFile(scratch.Path(name), ThreePixels())) << name;
    }
}

// Two frames: the marked bytes, then the same with the first and last bytes cleared.
std::vector<TimedFrame> TwoFrames() {
    // The second frame differs in bytes 0 and 1023 only, the first and last of the buffer.
    TimedFrame second{MarkedBytes(), std::chrono::milliseconds(40)};
    second.pages.front() = 0;
    second.pages.back() = 0;
    return {{MarkedBytes(), std::chrono::milliseconds(100)}, second};
}

// The animation is an array of frames, each with a page comment, followed by a walk_ms array of
// durations.
TEST(PictureFiles, AnAnimationHoldsEveryFrameInPageOrderAndEachFramesDuration) {
    const std::vector<TimedFrame> frames = TwoFrames();
    const std::string text = EncodeAnimationFile("walk.h", frames);
    EXPECT_EQ(
        text.rfind("#ifndef WALK_H\n#define WALK_H\n\n#include <stdint.h>\n\n"
                   "/* 2 frames of a 128 x 64 KS0108 animation: walk[frame][page * 128 + column], bit 0 the "
                   "page's top row, 1 lit;\n"
                   "   walk_ms[frame] how long the frame shows, in milliseconds. */\n"
                   "static const uint8_t walk[2][1024] = {\n"
                   "    /* frame 0 */\n    {\n        /* page 0 */\n",
                   0),
        0U)
        << text.substr(0, 400);
    // The expected hex values are frame 0's 1024 bytes and then frame 1's 1024 bytes.
    std::vector<std::uint8_t> bytes(frames[0].pages.begin(), frames[0].pages.end());
    bytes.insert(bytes.end(), frames[1].pages.begin(), frames[1].pages.end());
    EXPECT_EQ(HexValues(text), bytes);
    // Durations are written in decimal, so HexValues counts only the picture bytes.
    const std::string end =
        "};\n\nstatic const uint32_t walk_ms[2] = {\n    100, 40,\n};\n\n#endif /* WALK_H */\n";
    EXPECT_EQ(text.substr(text.size() - end.size()), end);

    // In a source file the given name and PROGMEM apply to both the frame array and the duration
    // array.
    const std::string source = EncodeAnimationFile("walk.c", frames, {"steps", true});
    EXPECT_NE(source.find("\nconst uint8_t steps[2][1024] PROGMEM = {\n"), std::string::npos) << source;
    EXPECT_NE(source.find("\nconst uint32_t steps_ms[2] PROGMEM = {\n    100, 40,\n};\n"), std::string::npos);
    EXPECT_EQ(source.find("static"), std::string::npos);
}

// Only .h and .c can hold an animation. Every other extension, or no extension at all, is refused
// as unknown.
TEST(PictureFiles, AnAnimationIsWrittenOnlyAsACArray) {
    ScratchDirectory scratch;
    for (const char* name : {"walk.png", "walk.bmp", "walk.xbm", "walk.pbm", "walk"}) {
        EXPECT_THROW(SaveAnimationFile(scratch.Path(name), TwoFrames()), UnknownPictureExtension) << name;
    }
    // An empty frame list and a bad name are refused before anything is written, as the
    // empty-directory check below confirms.
    EXPECT_THROW(SaveAnimationFile(scratch.Path("walk.h"), {}), std::invalid_argument);
    EXPECT_THROW(SaveAnimationFile(scratch.Path("walk.h"), TwoFrames(), {"2x", false}),
                 std::invalid_argument);
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Root()));
    SaveAnimationFile(scratch.Path("walk.c"), TwoFrames());
    EXPECT_EQ(FileText(scratch.Path("walk.c")), EncodeAnimationFile(scratch.Path("walk.c"), TwoFrames()));
}

struct BatchNamesCase {
    const char* name;
    std::vector<std::string> inputs;
    std::string prefix;
    std::vector<std::string> names;
};

class BatchNamesTest : public ::testing::TestWithParam<BatchNamesCase> {};

TEST_P(BatchNamesTest, NamesEachPictureApartFromEveryOther) {
    // The output path is passed too, so a name can be kept clear of that file's include guard.
    EXPECT_EQ(BatchNames(GetParam().inputs, GetParam().prefix, "out/icons.h"), GetParam().names);
}

// The cases show the rules. Duplicates get _2, _3 and so on, skipping any name already taken. A
// name that an earlier picture's companions (_width, _ms, _apply) would declare also gets a
// number, and so does the include guard. A prefix is joined with '_' and is tested as part of the
// name: "static" with "assert" makes the keyword static_assert, so it gets "_picture".
INSTANTIATE_TEST_SUITE_P(
    Names, BatchNamesTest,
    ::testing::Values(
        BatchNamesCase{"FromTheFiles", {"a/ok.png", "b/my-cancel.svg"}, "", {"ok", "my_cancel"}},
        BatchNamesCase{"TheSameNameTwice", {"a/ok.png", "b/ok.png", "ok.gif"}, "", {"ok", "ok_2", "ok_3"}},
        // logo_width would be declared by logo's array too; logo_width_2 would not.
        BatchNamesCase{
            "ANameOneDeclaresBeside", {"logo.png", "logo_width.png"}, "", {"logo", "logo_width_2"}},
        BatchNamesCase{"TheOtherWayRound", {"logo_ms.png", "logo.png"}, "", {"logo_ms", "logo_2"}},
        BatchNamesCase{
            "ARoutineOfACompressedOne", {"walk.gif", "walk_apply.gif"}, "", {"walk", "walk_apply_2"}},
        BatchNamesCase{"AlreadyWithANumber", {"ok_2.png", "ok.png", "ok.svg"}, "", {"ok_2", "ok", "ok_3"}},
        BatchNamesCase{"TheIncludeGuard", {"ICONS_H.png"}, "", {"ICONS_H_2"}},
        BatchNamesCase{"MadeIdentifiers", {"2x.png", "int.png"}, "", {"picture_2x", "int_picture"}},
        BatchNamesCase{"APrefix", {"2x.png", "ok.png", "é.png"}, "icon", {"icon_2x", "icon_ok", "icon___"}},
        BatchNamesCase{"APrefixMakingAKeyword", {"assert.png"}, "static", {"static_assert_picture"}},
        BatchNamesCase{"APrefixRepeated", {"a/ok.png", "b/ok.png"}, "icon", {"icon_ok", "icon_ok_2"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PictureFiles, ABatchHoldsEachPictureUnderItsNameWithItsSize) {
    // Each NamedPicture is a name, its frames and whether it is an animation. "screen" has no
    // canvas size, so it takes the display's 128 x 64.
    const std::vector<NamedPicture> pictures{{"dot", {{Diagonal(), {}, TenByTen}}, false},
                                             {"blink",
                                              {{Diagonal(), std::chrono::milliseconds(40), TenByTen},
                                               {PageBuffer{}, std::chrono::milliseconds(60), TenByTen}},
                                              true},
                                             {"screen", {{MarkedBytes(), {}, {}}}, false}};
    // The batch's include guard comes from the output file's name, not from any picture.
    const std::string text = EncodePictureBatch("dir/icons.h", pictures);
    EXPECT_EQ(
        text.rfind("#ifndef ICONS_H\n#define ICONS_H\n\n#include <stdint.h>\n\n"
                   "static const uint8_t dot_width = 10;\nstatic const uint8_t dot_height = 10;\n\n"
                   "/* 10 x 10 KS0108 picture: byte page * 10 + column, bit 0 the page's top row, 1 lit. */\n"
                   "static const uint8_t dot[20] = {\n",
                   0),
        0U)
        << text.substr(0, 400);
    EXPECT_NE(
        text.find("};\n\nstatic const uint8_t blink_width = 10;\nstatic const uint8_t blink_height = 10;\n"),
        std::string::npos);
    EXPECT_NE(text.find("static const uint8_t blink[2][20] = {\n"), std::string::npos);
    EXPECT_NE(text.find("static const uint32_t blink_ms[2] = {\n    40, 60,\n};\n"), std::string::npos);
    // The display's own size is said too, as every picture of a batch says its size.
    EXPECT_NE(
        text.find(
            "};\n\nstatic const uint8_t screen_width = 128;\nstatic const uint8_t screen_height = 64;\n"),
        std::string::npos);
    EXPECT_NE(text.find("static const uint8_t screen[1024] = {\n"), std::string::npos);
    // The last 25 characters are the closing brace and the end of the guard.
    EXPECT_EQ(text.substr(text.size() - 25), "};\n\n#endif /* ICONS_H */\n");
    // The counts are 20 for dot, 2 x 20 for blink and 1024 for screen.
    EXPECT_EQ(HexValues(text).size(), 20U + 40U + 1024U);

    // Compressed, every picture of the batch is an animation with its own routines.
    const std::string compressed = EncodePictureBatch("icons.h", pictures, {"", false, true});
    for (const char* part : {"enum { dot_frames = 1, dot_buffer_size = 20 };",
                             "enum { blink_frames = 2, blink_buffer_size = 20 };",
                             "enum { screen_frames = 1, screen_buffer_size = 1024 };", "void dot_apply(",
                             "void blink_send(", "void screen_apply("}) {
        EXPECT_NE(compressed.find(part), std::string::npos) << part;
    }

    const std::string source = EncodePictureBatch("icons.c", pictures, {"", true});
    EXPECT_EQ(source.find("static"), std::string::npos);
    EXPECT_NE(source.find("\nconst uint8_t dot[20] PROGMEM = {\n"), std::string::npos) << source;
}

TEST(PictureFiles, ABatchIsWrittenOnlyAsACArrayOfPicturesNamedApart) {
    ScratchDirectory scratch;
    const std::vector<NamedPicture> two{{"a", {{MarkedBytes(), {}, {}}}, false},
                                        {"b", {{MarkedBytes(), {}, {}}}, false}};
    for (const char* name : {"icons.png", "icons.xbm", "icons"}) {
        EXPECT_THROW(SavePictureBatch(scratch.Path(name), two), UnknownPictureExtension) << name;
    }
    // The batches refused are: an empty batch, a picture with no frames, a name that is not an
    // identifier, the same name twice, and a name another picture's _width declaration would take.
    const std::vector<std::vector<NamedPicture>> wrong{
        {},
        {{"a", {}, false}},
        {{"2x", {{MarkedBytes(), {}, {}}}, false}},
        {{"a", {{MarkedBytes(), {}, {}}}, false}, {"a", {{MarkedBytes(), {}, {}}}, false}},
        {{"a", {{MarkedBytes(), {}, {}}}, false}, {"a_width", {{MarkedBytes(), {}, {}}}, false}}};
    for (const std::vector<NamedPicture>& pictures : wrong) {
        EXPECT_THROW(SavePictureBatch(scratch.Path("icons.h"), pictures), std::invalid_argument)
            << pictures.size();
    }
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Root()));
    SavePictureBatch(scratch.Path("icons.h"), two);
    EXPECT_EQ(FileText(scratch.Path("icons.h")), EncodePictureBatch(scratch.Path("icons.h"), two));
}

// Frame 1 of Diagonal on the 10 x 10 canvas: on page 0 column 3 all lit and column 5 unlit, the unchanged
// column 4 between them sent with them; on page 1 column 9 unlit. Frame 2 changes nothing.
std::vector<TimedFrame> ThreeCompressedFrames() {
    // Byte 3 goes from 0x08 to 0xFF, byte 5 from 0x20 to 0x00, and byte 19 (page 1, column 9) from
    // 0x02 to 0x00.
    PageBuffer changed = Diagonal();
    changed[3] = 0xFF;
    changed[5] = 0x00;
    changed[19] = 0x00;
    return {{Diagonal(), std::chrono::milliseconds(40), TenByTen},
            {changed, std::chrono::milliseconds(50), TenByTen},
            {changed, std::chrono::milliseconds(60), TenByTen}};
}

TEST(PictureFiles, ACompressedAnimationIsItsFirstFrameAndTheRunsEachLaterFrameChanges) {
    // The frames are stored as the first frame whole, then runs that patch it.
    const std::string text = EncodeAnimationFile("blink.h", ThreeCompressedFrames(), {"", false, true});
    std::vector<std::uint8_t> bytes{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0,    0,
                                    0,    0,    0,    0,    0,    0,    0,    0,    0x01, 0x02};
    // Each run is page, start column, byte count, then the bytes. Page 0 from column 3 with 3
    // bytes sends FF, 10, 00, which includes unchanged column 4. Page 1 from column 9 with 1 byte
    // sends 00. That is 10 bytes for frame 1 and none for frame 2.
    const std::vector<std::uint8_t> runs{0x00, 0x03, 0x03, 0xFF, 0x10, 0x00, 0x01, 0x09, 0x01, 0x00};
    bytes.insert(bytes.end(), runs.begin(), runs.end());
    EXPECT_EQ(HexValues(text), bytes);
    // The run starts hold one entry per frame plus an end. Frames 0 and 1 start at 0, and frame 2
    // starts and ends at 10, so it has no runs. A run's first byte lands at page * 10 + column.
    for (const char* part :
         {"#ifndef BLINK_H\n",
          "static const uint8_t blink_width = 10;\nstatic const uint8_t blink_height = 10;\n",
          "enum { blink_frames = 3, blink_buffer_size = 20 };\n",
          "static const uint8_t blink_first[20] = {\n", "static const uint8_t blink_runs[10] = {\n",
          "    /* frame 2: no change */\n",
          "static const uint16_t blink_run_starts[4] = {\n    0, 0, 10, 10,\n};\n",
          "static const uint32_t blink_ms[3] = {\n    40, 50, 60,\n};\n",
          "static inline void blink_apply(uint16_t frame, uint8_t buffer[20]) {\n",
          "        uint8_t *to = &buffer[blink_runs[at] * 10 + blink_runs[at + 1]];\n",
          "static inline void blink_send(uint16_t frame, void (*send)(uint8_t page, uint8_t column, "
          "uint8_t count, const uint8_t *bytes)) {\n",
          "        for (uint8_t page = 0; page < 2; ++page) {\n            send(page, 0, 10, "
          "&blink_first[page * 10]);\n        }\n"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\nin:\n" << text;
    }

    // With program memory on, the routines read the arrays through pgm_read_byte and pgm_read_word
    // instead of plain loads.
    const std::string source = EncodeAnimationFile("blink.c", ThreeCompressedFrames(), {"", true, true});
    EXPECT_EQ(source.find("static"), std::string::npos);
    for (const char* part : {"\nconst uint8_t blink_runs[10] PROGMEM = {\n",
                             "\nvoid blink_apply(uint16_t frame, uint8_t buffer[20]) {\n",
                             "buffer[i] = pgm_read_byte(&blink_first[i]);",
                             "for (uint16_t at = pgm_read_word(&blink_run_starts[frame]); at < "
                             "pgm_read_word(&blink_run_starts[frame + 1]);) {",
                             "bytes points into program memory"}) {
        EXPECT_NE(source.find(part), std::string::npos) << part << "\nin:\n" << source;
    }
}

// Compressed, a still picture is an animation of one frame, sent whole, each page in its two halves.
TEST(PictureFiles, ACompressedStillPictureIsOneWholeFrame) {
    // A still picture becomes one frame with no runs: both run starts are 0 and its duration is 0.
    const std::string text = EncodePictureFile("logo.h", MarkedBytes(), {"", false, true});
    const PageBuffer marked = MarkedBytes();
    std::vector<std::uint8_t> bytes(marked.begin(), marked.end());
    // C forbids an array of zero length, so the empty runs array still holds one 0x00.
    bytes.push_back(0x00);  // the one byte of an array of no runs, which C needs
    EXPECT_EQ(HexValues(text), bytes);
    EXPECT_NE(text.find("enum { logo_frames = 1, logo_buffer_size = 1024 };\n"), std::string::npos) << text;
    EXPECT_NE(text.find("static const uint16_t logo_run_starts[2] = {\n    0, 0,\n};\n"), std::string::npos);
    EXPECT_NE(text.find("static const uint32_t logo_ms[1] = {\n    0,\n};\n"), std::string::npos);
    // A 128-column page is sent as two halves of 64 columns.
    EXPECT_NE(text.find("            send(page, 0, 64, &logo_first[page * 128]);\n"
                        "            send(page, 64, 64, &logo_first[page * 128 + 64]);\n"),
              std::string::npos);
}

// Past 65535 bytes of runs, where each frame's runs start no longer fits 16 bits: 70 frames, every byte
// changing every frame, 16 runs of 3 + 64 bytes a frame.
TEST(PictureFiles, ACompressedAnimationOfManyRunsCountsThemIn32Bits) {
    // The frames alternate all unlit and all lit, so every later frame changes all 1024 bytes.
    PageBuffer lit{};
    lit.fill(0xFF);
    std::vector<TimedFrame> frames;
    for (int frame = 0; frame < 70; ++frame) {
        frames.push_back({frame % 2 == 0 ? PageBuffer{} : lit, std::chrono::milliseconds(10), {}});
    }
    const std::string text = EncodeAnimationFile("flash.h", frames, {"", true, true});
    // Each of the 69 later frames has 8 pages in two halves, 16 runs of 3 + 64 bytes: 16 x 67 =
    // 1072. 69 x 1072 = 73968.
    EXPECT_NE(text.find("static const uint8_t flash_runs[73968] PROGMEM = {\n"), std::string::npos);
    // The run starts step by 1072 and end at 73968, which is more than 65535, so they are 32-bit
    // and read with pgm_read_dword.
    EXPECT_NE(text.find("static const uint32_t flash_run_starts[71] PROGMEM = {\n    0, 0, 1072, 2144,"),
              std::string::npos);
    EXPECT_NE(text.find("for (uint32_t at = pgm_read_dword(&flash_run_starts[frame]);"), std::string::npos);
}

}  // namespace
}  // namespace lcd::testing
