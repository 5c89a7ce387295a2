// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/BitmapImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "BitmapFiles.h"
#include "ScratchDirectory.h"

namespace lcd::testing {
namespace {

using ByteEdits = std::vector<std::pair<std::size_t, std::uint8_t>>;

// Sets every page byte to fill, then applies the (index, value) edits in order, so a later edit of
// the same index wins; at() throws on an index past the buffer. For example, PagesFilledWith(0xFF,
// {{0, 0xFE}}) lights every pixel except column 0 of row 0.
PageBuffer PagesFilledWith(std::uint8_t fill, const ByteEdits& bytes = {}) {
    PageBuffer pages;
    pages.fill(fill);
    for (const auto& [index, value] : bytes) {
        pages.at(index) = value;
    }
    return pages;
}

// Gives each test its own scratch directory and BitmapImport, so no state carries over from one
// test to the next.
class BitmapImportTest : public ::testing::Test {
  protected:
    // Loading must come first: ConvertBMPToPages works on the bytes that LoadBMPFile leaves in
    // BMPFileBuffer. Each call writes under the same file name, and tests that call it twice
    // expect the second file to replace the first.
    void LoadAndConvert(const std::vector<std::uint8_t>& bytes) {
        import.LoadBMPFile(scratch.Write("picture.bmp", bytes));
        import.ConvertBMPToPages();
    }

    ScratchDirectory scratch;
    BitmapImport import;
};

// ---- conversion of hand-made files ---------------------------------------------------------------

struct ConversionCase {
    // Used both as the gtest case name, through the naming lambda, and as the text gtest prints
    // for a failing parameter.
    const char* name;
    std::vector<std::uint8_t> file;
    PageBuffer expected;
};

// Without this, gtest would print a failing case as a dump of raw bytes; with it, the case name is
// printed.
std::ostream& operator<<(std::ostream& out, const ConversionCase& c) {
    return out << c.name;
}

// Adds parameters to the fixture, so each conversion case gets its own scratch directory and
// BitmapImport.
class ConversionTest : public BitmapImportTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(ConversionTest, PutsEachFilePixelAtItsDisplayPlace) {
    LoadAndConvert(GetParam().file);
    EXPECT_EQ(import.BMPPageBuffer, GetParam().expected);
}

// Overwrites all 62 header and palette bytes with 0xAB, breaking the signature and making both
// palette entries the same. The expected pages match TopLeftWhitePixel, so the result is the fixed
// rule of lighting the 0 bits.
std::vector<std::uint8_t> WithHeaderOverwritten(std::vector<std::uint8_t> file) {
    std::fill(file.begin(), file.begin() + PixelStart, 0xAB);
    return file;
}

// Colours as a palette entry holds them: blue, green, red.
struct Colour {
    // The fields are in the order a palette entry stores them, so WithPalette can copy them to
    // consecutive offsets.
    std::uint8_t blue, green, red;
};
constexpr Colour Black{0x00, 0x00, 0x00};
constexpr Colour White{0xFF, 0xFF, 0xFF};
// Red's luminance (76) is below green's (150), so red counts as the darker entry even though
// neither is black.
constexpr Colour Red{0x00, 0x00, 0xFF};    // luminance 0.299 * 255 = 76
constexpr Colour Green{0x00, 0xFF, 0x00};  // luminance 0.587 * 255 = 150

// Entry 0 starts at 54, just after the 14-byte file header and the 40-byte information header, and
// entry 1 starts at 58. Bytes 57 and 61, each entry's fourth byte, are left as they were.
std::vector<std::uint8_t> WithPalette(std::vector<std::uint8_t> file, Colour entry0, Colour entry1) {
    file.at(54) = entry0.blue;
    file.at(55) = entry0.green;
    file.at(56) = entry0.red;
    file.at(58) = entry1.blue;
    file.at(59) = entry1.green;
    file.at(60) = entry1.red;
    return file;
}

// Writes value in little-endian order: byte at + i gets bits 8i to 8i + 7. For example, 108 at
// offset 14 gives 0x6C, 0, 0, 0.
std::vector<std::uint8_t> WithLittle32(std::vector<std::uint8_t> file, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        file.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return file;
}

// All pixels index 0 except the top-left one (the byte at 1070, top bit), which is index 1.
std::vector<std::uint8_t> TopLeftIndex1() {
    // The palette cases start from this file, so the palette order alone decides whether display
    // byte 0, bit 0 comes out lit.
    return MonochromeFile(0x00, {{1070, 0x80}});
}

// Offsets: the file row at 62 + 16 r is image row 63 - r, and the most significant bit of a byte is its
// leftmost pixel. Display bytes: index page * 128 + column, bit k is row 8 * page + k, set = lit.
INSTANTIATE_TEST_SUITE_P(
    HandMadeFiles, ConversionTest,
    ::testing::Values(
        ConversionCase{"AllBlackLightsEverything", MonochromeFile(0x00), PagesFilledWith(0xFF)},
        ConversionCase{"AllWhiteLightsNothing", MonochromeFile(0xFF), PagesFilledWith(0x00)},
        ConversionCase{"TopLeftWhitePixel", MonochromeFile(0x00, {{1070, 0x80}}),
                       PagesFilledWith(0xFF, {{0, 0xFE}})},
        ConversionCase{"TopRightWhitePixel", MonochromeFile(0x00, {{1085, 0x01}}),
                       PagesFilledWith(0xFF, {{127, 0xFE}})},
        ConversionCase{"BottomLeftWhitePixel", MonochromeFile(0x00, {{62, 0x80}}),
                       PagesFilledWith(0xFF, {{896, 0x7F}})},
        ConversionCase{"BottomRowWhite",
                       MonochromeFile(0x00, {{62, 0xFF},
                                             {63, 0xFF},
                                             {64, 0xFF},
                                             {65, 0xFF},
                                             {66, 0xFF},
                                             {67, 0xFF},
                                             {68, 0xFF},
                                             {69, 0xFF},
                                             {70, 0xFF},
                                             {71, 0xFF},
                                             {72, 0xFF},
                                             {73, 0xFF},
                                             {74, 0xFF},
                                             {75, 0xFF},
                                             {76, 0xFF},
                                             {77, 0xFF}}),
                       [] {
                           // Page 7 is bytes 896 to 1023, and its bit 7 is row 63, the bottom row.
                           // Clearing only that bit (0x7F) leaves the bottom row unlit in every
                           // column.
                           PageBuffer pages = PagesFilledWith(0xFF);
                           std::fill(pages.begin() + 896, pages.end(), 0x7F);
                           return pages;
                       }()},
        // Row 10 (page 1, bit 2), columns 16-23 (byte 2 of the row, at 62 + 16 * 53 + 2 = 912).
        ConversionCase{"ByteInsideThePicture", MonochromeFile(0xFF, {{912, 0x81}}),
                       PagesFilledWith(0x00, {{128 + 17, 0x04},
                                              {128 + 18, 0x04},
                                              {128 + 19, 0x04},
                                              {128 + 20, 0x04},
                                              {128 + 21, 0x04},
                                              {128 + 22, 0x04}})},
        ConversionCase{"HeaderPlaysNoPart", WithHeaderOverwritten(MonochromeFile(0x00, {{1070, 0x80}})),
                       PagesFilledWith(0xFF, {{0, 0xFE}})},
        // The palette's order decides which bit value is dark, and so lit.
        ConversionCase{"WhiteFirstPaletteLightsTheOneBits", WithPalette(TopLeftIndex1(), White, Black),
                       PagesFilledWith(0x00, {{0, 0x01}})},
        ConversionCase{"BlackFirstPaletteLightsTheZeroBits", WithPalette(TopLeftIndex1(), Black, White),
                       PagesFilledWith(0xFF, {{0, 0xFE}})},
        ConversionCase{"DarkerByLuminanceRedUnderGreen", WithPalette(TopLeftIndex1(), Green, Red),
                       PagesFilledWith(0x00, {{0, 0x01}})},
        ConversionCase{"DarkerByLuminanceRedBeforeGreen", WithPalette(TopLeftIndex1(), Red, Green),
                       PagesFilledWith(0xFF, {{0, 0xFE}})},
        ConversionCase{"EqualColoursKeepTheZeroBitsLit", WithPalette(TopLeftIndex1(), White, White),
                       PagesFilledWith(0xFF, {{0, 0xFE}})},
        ConversionCase{"ColoursUsedZeroMeansBothEntries",
                       WithLittle32(WithPalette(TopLeftIndex1(), White, Black), 46, 0),
                       PagesFilledWith(0x00, {{0, 0x01}})},
        // Headers that do not say two palette entries at 54 and 58 keep the fixed rule.
        ConversionCase{"ThreeColoursUsedKeepsTheFixedRule",
                       WithLittle32(WithPalette(TopLeftIndex1(), White, Black), 46, 3),
                       PagesFilledWith(0xFF, {{0, 0xFE}})},
        ConversionCase{"FourBitsPerPixelKeepsTheFixedRule",
                       WithLittle32(WithPalette(TopLeftIndex1(), White, Black), 28, 4),
                       PagesFilledWith(0xFF, {{0, 0xFE}})},
        ConversionCase{"LongerInformationHeaderKeepsTheFixedRule",
                       WithLittle32(WithPalette(TopLeftIndex1(), White, Black), 14, 108),
                       PagesFilledWith(0xFF, {{0, 0xFE}})}),
    [](const ::testing::TestParamInfo<ConversionCase>& row) { return std::string(row.param.name); });

// ---- a file written by another program -----------------------------------------------------------

const std::filesystem::path FixtureDirectory = std::filesystem::path(__FILE__).parent_path() / "fixtures";

// The fixture is read from the source tree next to this file, not from the scratch directory. Its
// marks sit near opposite corners, so a mirrored or flipped read gives a different result.
TEST_F(BitmapImportTest, ImageMagickBitmapShowsBlackPixelsLitNeitherMirroredNorFlipped) {
    import.LoadBMPFile((FixtureDirectory / "corner-marks.bmp").string());
    import.ConvertBMPToPages();

    // Black rectangle at columns 3-12, rows 5-10: rows 5-7 are bits 5-7 of page 0, rows 8-10 bits 0-2 of
    // page 1. Black pixel at column 121, row 58: bit 2 of page 7.
    PageBuffer expected = PagesFilledWith(0x00, {{7 * 128 + 121, 0x04}});
    // Each rectangle column needs both page bytes set. A mirrored read would put the marks in
    // columns 115 to 124, and a flipped read would put them in rows 53 to 58 (pages 6 and 7).
    for (int column = 3; column <= 12; ++column) {
        expected[column] = 0xE0;
        expected[128 + column] = 0x07;
    }
    EXPECT_EQ(import.BMPPageBuffer, expected);

    // Checks that the fixture's header is itself the display layout, so the pixel comparison above
    // is on a file of the expected shape.
    const std::optional<BitmapShape> shape = ReadBitmapShape(import.BMPFileBuffer);
    ASSERT_TRUE(shape.has_value());
    EXPECT_TRUE(MatchesDisplayLayout(*shape));
}

// ---- loading ---------------------------------------------------------------------------------------

TEST_F(BitmapImportTest, ShortFileAfterAFullOneKeepsNothingOfTheFullOne) {
    // The first file fills the buffer with 0x5A, so any byte the short load fails to clear would
    // show up in the comparison below.
    LoadAndConvert(MonochromeFile(0x5A));
    ASSERT_EQ(import.LoadedByteCount, FullFileSize);

    // Only 'B' and byte 99 are non-zero. Without 'M' the header is not a bitmap's, so conversion
    // falls back to the fixed rule: 0 bits lit.
    std::vector<std::uint8_t> shortFile(100, 0x00);
    shortFile[0] = 'B';
    shortFile[99] = 0x7E;
    LoadAndConvert(shortFile);

    // Every byte past the 100 read must be zero. The load clears the whole buffer, rather than
    // only overwriting the bytes it reads.
    lcd::BMPFileBuffer expected{};
    expected[0] = 'B';
    expected[99] = 0x7E;
    EXPECT_EQ(import.BMPFileBuffer, expected);
    EXPECT_EQ(import.LoadedByteCount, 100u);
    // Byte 99 is 62 + 16 * 2 + 5: file row 2 (image row 61, bit 5 of page 7), columns 40-47. Its set bits,
    // columns 41-46, are white; every other pixel reads as black.
    EXPECT_EQ(import.BMPPageBuffer, PagesFilledWith(0xFF, {{7 * 128 + 41, 0xDF},
                                                           {7 * 128 + 42, 0xDF},
                                                           {7 * 128 + 43, 0xDF},
                                                           {7 * 128 + 44, 0xDF},
                                                           {7 * 128 + 45, 0xDF},
                                                           {7 * 128 + 46, 0xDF}}));
}

// An empty file still counts as a successful load: it leaves a zeroed buffer and a count of 0, not
// the earlier file's bytes.
TEST_F(BitmapImportTest, EmptyFileLeavesAnAllZeroBuffer) {
    LoadAndConvert(MonochromeFile(0x33));
    LoadAndConvert({});
    EXPECT_EQ(import.BMPFileBuffer, lcd::BMPFileBuffer{});
    EXPECT_EQ(import.LoadedByteCount, 0u);
}

// The 2914 extra 0xEE bytes are dropped. Byte 1085, the last one kept, still arrives, and it
// becomes the top-right pixel, unlit.
TEST_F(BitmapImportTest, LongerFileIsReadOnlyAsFarAsTheBufferGoes) {
    std::vector<std::uint8_t> file = MonochromeFile(0x00, {{1085, 0x01}});
    file.resize(4000, 0xEE);
    LoadAndConvert(file);
    EXPECT_EQ(import.LoadedByteCount, FullFileSize);
    EXPECT_EQ(import.BMPFileBuffer[1085], 0x01);
    EXPECT_EQ(import.BMPPageBuffer, PagesFilledWith(0xFF, {{127, 0xFE}}));
}

// make builds the path to try inside the given scratch directory. Captureless lambdas convert to
// this function pointer.
struct UnreadableCase {
    const char* name;
    std::string (*make)(const ScratchDirectory&);
};

std::ostream& operator<<(std::ostream& out, const UnreadableCase& c) {
    return out << c.name;
}

class UnreadableFileTest : public BitmapImportTest, public ::testing::WithParamInterface<UnreadableCase> {};

// A named pipe with no writer would block a plain open or read for ever; reaching the assertions at all
// shows the load refused it without waiting.
TEST_P(UnreadableFileTest, FailsWithTheNameInTheTextAndKeepsTheEarlierLoad) {
    // A good load first, so the checks at the end can show that a failed load leaves both the
    // buffer and the byte count untouched.
    LoadAndConvert(MonochromeFile(0x00, {{1070, 0x80}}));
    const lcd::BMPFileBuffer before = import.BMPFileBuffer;

    const std::string path = GetParam().make(scratch);
    try {
        import.LoadBMPFile(path);
        // FAIL() ends the test, so a load that does not throw never reaches the state checks.
        FAIL() << "loading " << path << " did not fail";
    } catch (const std::runtime_error& error) {
        // The path must appear in single quotes, so an empty name still shows as '' in the
        // message.
        EXPECT_NE(std::string(error.what()).find("'" + path + "'"), std::string::npos) << error.what();
    }
    EXPECT_EQ(import.BMPFileBuffer, before);
    EXPECT_EQ(import.LoadedByteCount, FullFileSize);
}

// /dev/null opens and reads as an empty file. Only refusing anything that is not a regular file
// stops it from loading as zero bytes.
INSTANTIATE_TEST_SUITE_P(
    NotARegularFile, UnreadableFileTest,
    ::testing::Values(
        UnreadableCase{"Missing", [](const ScratchDirectory& s) { return s.Path("absent.bmp"); }},
        UnreadableCase{"EmptyName", [](const ScratchDirectory&) { return std::string(); }},
        UnreadableCase{"Directory", [](const ScratchDirectory& s) { return s.Root(); }},
        UnreadableCase{"NamedPipe", [](const ScratchDirectory& s) { return s.Fifo("pipe.bmp"); }},
        UnreadableCase{"Device", [](const ScratchDirectory&) { return std::string("/dev/null"); }}),
    [](const ::testing::TestParamInfo<UnreadableCase>& row) { return std::string(row.param.name); });

// A name made to erase the terminal line it is shown on, with a byte that is not UTF-8: the message must
// show it (carriage return and escape as their control pictures, the byte as \xFF) and hold none of it raw.
constexpr const char* HostileName = "a\r\x1B[2Kb\xFF.bmp";
// The expected text: each of the two control bytes becomes a three-byte UTF-8 sequence, the lone
// 0xFF becomes the four characters \xFF, and "[2Kb" is kept as written.
constexpr const char* HostileNameShown = "a\xE2\x90\x8D\xE2\x90\x9B[2Kb\\xFF.bmp";

// make puts something at the path (nothing, a directory or a symlink), and says is the phrase the
// message must contain.
struct HostileNameCase {
    const char* name;
    void (*make)(const std::string& path);
    const char* says;
};

std::ostream& operator<<(std::ostream& out, const HostileNameCase& c) {
    return out << c.name;
}

class HostileNameTest : public BitmapImportTest, public ::testing::WithParamInterface<HostileNameCase> {};

TEST_P(HostileNameTest, TheMessageShowsTheNameWithoutItsControlCharacters) {
    const std::string path = scratch.Path(HostileName);
    GetParam().make(path);
    try {
        import.LoadBMPFile(path);
        FAIL() << "loading did not fail";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        // The whole scratch path is expected in quotes, with only the file name changed.
        // Characters in the directory part pass through as they are.
        EXPECT_NE(message.find("'" + scratch.Path(HostileNameShown) + "'"), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
        // None of the three raw bytes may appear anywhere in the message, not just inside the
        // quoted name.
        EXPECT_EQ(message.find_first_of("\r\x1B\xFF"), std::string::npos) << message;
    }
}

// The symlink target opens as a file, so the error comes from the read, not from the open or the
// regular-file check.
INSTANTIATE_TEST_SUITE_P(
    FileErrors, HostileNameTest,
    ::testing::Values(
        HostileNameCase{"Missing", [](const std::string&) {}, "Could not open"},
        HostileNameCase{"Directory", [](const std::string& path) { std::filesystem::create_directory(path); },
                        "is not a regular file"},
        // Reading the process's own memory from address 0 fails with EIO: a read error.
        HostileNameCase{
            "ReadFails",
            [](const std::string& path) { std::filesystem::create_symlink("/proc/self/mem", path); },
            "Could not read"}),
    [](const ::testing::TestParamInfo<HostileNameCase>& row) { return std::string(row.param.name); });

// ---- GetBits ---------------------------------------------------------------------------------------

struct BitsCase {
    // x is the byte read. p is the position of the field's top bit, n is its width, and expected
    // is the field moved down to bit 0. For example, 0xB4 with p 5, n 3 takes bits 5, 4 and 3,
    // which are 1, 1 and 0, giving 6.
    std::uint8_t x;
    int p;
    int n;
    std::uint8_t expected;
};

class GetBitsTest : public ::testing::TestWithParam<BitsCase> {};

TEST_P(GetBitsTest, TakesTheFieldWhoseTopBitIsP) {
    EXPECT_EQ(GetBits(GetParam().x, GetParam().p, GetParam().n), GetParam().expected);
}

// 0xB4 is 1011 0100.
INSTANTIATE_TEST_SUITE_P(Fields, GetBitsTest,
                         ::testing::Values(BitsCase{0x80, 7, 1, 1}, BitsCase{0x80, 6, 1, 0},
                                           BitsCase{0x01, 0, 1, 1}, BitsCase{0xFE, 0, 1, 0},
                                           BitsCase{0xB4, 2, 1, 1}, BitsCase{0xB4, 7, 4, 0xB},
                                           BitsCase{0xB4, 3, 4, 0x4}, BitsCase{0xB4, 5, 3, 0x6},
                                           BitsCase{0xB4, 7, 8, 0xB4}, BitsCase{0xB4, 6, 2, 0x1}));

// A field fits only if p is 0 to 7, n is at least 1, and p - n + 1 is not below 0. Each case
// breaks one of these: {0, 2} would reach bit -1, {3, 0} is empty, and {7, 9} is wider than a
// byte.
struct BadFieldCase {
    int p;
    int n;
};

class GetBitsOutsideTheByteTest : public ::testing::TestWithParam<BadFieldCase> {};

TEST_P(GetBitsOutsideTheByteTest, Throws) {
    EXPECT_THROW(GetBits(0xFF, GetParam().p, GetParam().n), std::out_of_range);
}

INSTANTIATE_TEST_SUITE_P(Fields, GetBitsOutsideTheByteTest,
                         ::testing::Values(BadFieldCase{8, 1}, BadFieldCase{-1, 1}, BadFieldCase{0, 2},
                                           BadFieldCase{3, 0}, BadFieldCase{7, 9}, BadFieldCase{2, -1}));

}  // namespace
}  // namespace lcd::testing
