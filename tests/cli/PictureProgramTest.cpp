// SPDX-License-Identifier: GPL-3.0-or-later
// lcdctl image, lcdctl convert and --image run as a person would run them: what their options do, the
// pictures they refuse, the command lines they refuse, and SVG with no display.

#include <stdlib.h>

#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PictureProgramFixture.h"

namespace lcd::testing {
namespace {

using ::testing::HasSubstr;

class PictureProgramTest : public PictureProgramFixture {};

// The options reach the converter: each row's picture is worked out from the 4 x 2 source by hand.
struct OptionsCase {
    const char* name;
    std::vector<std::string> options;
    std::function<bool(int, int)> blackAt;  // in the 4 x 2 grid of blocks
};

class OptionsTest : public PictureProgramTest, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(OptionsTest, ShapeThePictureSentAndConverted) {
    std::vector<std::string> image{"--port", "none", "--image", scratch.Path("sent.pbm"),
                                   "init",   "+",    "image",   Source()};
    std::vector<std::string> convert{"convert", Source(), scratch.Path("converted.pbm")};
    for (auto* arguments : {&image, &convert}) {
        arguments->insert(arguments->end(), GetParam().options.begin(), GetParam().options.end());
        const ProgramResult result = Run(*arguments);
        ASSERT_EQ(result.status, 0) << result.err;
    }
    const Picture expected = Blocks(GetParam().blackAt);
    EXPECT_EQ(FileText(scratch.Path("sent.pbm")), expected.Pbm()) << expected;
    EXPECT_EQ(FileText(scratch.Path("converted.pbm")), expected.Pbm());
}

INSTANTIATE_TEST_SUITE_P(
    Options, OptionsTest,
    ::testing::Values(
        OptionsCase{"Invert", {"--invert"}, [](int x, int y) { return !SourceBlack(x, y); }},
        OptionsCase{"Rotate180", {"--rotate", "180"}, [](int x, int y) { return SourceBlack(3 - x, 1 - y); }},
        OptionsCase{"FlipH", {"--flip=h"}, [](int x, int y) { return SourceBlack(3 - x, y); }},
        OptionsCase{"FlipV", {"--flip", "v"}, [](int x, int y) { return SourceBlack(x, 1 - y); }},
        // White never lights, whatever the method; black always does at the default threshold.
        OptionsCase{"Dithered", {"--dither", "floyd-steinberg"}, SourceBlack},
        // A threshold of 0 lights nothing.
        OptionsCase{"ThresholdZero", {"--threshold", "0"}, [](int, int) { return false; }}),
    [](const auto& row) { return std::string(row.param.name); });

// The bitmap --image writes is Show BMP's own: lcdctl bmp takes it without a note and shows it again.
TEST_F(PictureProgramTest, ABmpImageShowsAgainThroughBmp) {
    const std::string bitmap = scratch.Path("out.bmp");
    ASSERT_EQ(Run({"--port", "none", "--image", bitmap, "init", "+", "image", Source()}).status, 0);
    const ProgramResult shown =
        Run({"--port", "none", "--image", scratch.Path("again.pbm"), "init", "+", "bmp", bitmap});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.err, "");
    EXPECT_EQ(FileText(scratch.Path("again.pbm")), Blocks(SourceBlack).Pbm());
}

TEST_F(PictureProgramTest, ConvertNamesTheArrayAndPutsItInProgramMemory) {
    const std::string out = scratch.Path("out.c");
    ASSERT_EQ(Run({"convert", Source(), out, "--name", "splash", "--progmem"}).status, 0);
    const std::string text = FileText(out);
    EXPECT_THAT(text, HasSubstr("#include <avr/pgmspace.h>\n"));
    EXPECT_THAT(text, HasSubstr("const uint8_t splash[1024] PROGMEM = {"));
}

// The 4 x 2 source on an 8 x 4 canvas: each pixel doubled. Converted, the canvas alone; sent at 4,2, that
// canvas on the cleared display, rows 2-5 and columns 4-11, half of page 0's rows kept as clear left them.
TEST_F(PictureProgramTest, ACanvasIsConvertedAtItsSizeAndSentAtItsPlace) {
    const std::string text = scratch.Path("icon.txt");
    ASSERT_EQ(Run({"convert", Source(), text, "--size", "8x4"}).status, 0);
    EXPECT_EQ(FileText(text), "####....\n####....\n......##\n......##\n");

    const ProgramResult sent = Run({"--port", "none", "--image", scratch.Path("sent.txt"), "init", "+",
                                    "clear", "+", "image", Source(), "--size", "8x4", "--at", "4,2"});
    ASSERT_EQ(sent.status, 0) << sent.err;
    std::string display;
    for (int row = 0; row < 64; ++row) {
        std::string line(128, '.');
        for (int column = 0; column < 8; ++column) {
            if ((row == 2 || row == 3) && column < 4) {
                line[static_cast<std::size_t>(4 + column)] = '#';
            }
            if ((row == 4 || row == 5) && column >= 6) {
                line[static_cast<std::size_t>(4 + column)] = '#';
            }
        }
        display += line + "\n";
    }
    EXPECT_EQ(FileText(scratch.Path("sent.txt")), display);
}

struct BadPicture {
    const char* name;
    std::function<std::string(const ScratchDirectory&)> make;  // makes the file, returns its path
    std::string reason;
};

// The first half of a PNG (made by lcdctl from the source), which libpng complained about on its own when
// Qt read it.
std::string CutPng(const ScratchDirectory& scratch) {
    const std::string source = scratch.Write("source.pbm", Bytes(SourcePbm));
    const std::string whole = scratch.Path("whole.png");
    if (RunLcdctl({"convert", source, whole}, scratch.Root()).status != 0) {
        throw std::runtime_error("lcdctl could not make the PNG to cut");
    }
    const std::string png = FileText(whole);
    std::filesystem::remove(whole);
    return scratch.Write("cut.png", Bytes(png.substr(0, png.size() / 2)));
}

class BadPictureTest : public PictureProgramTest, public ::testing::WithParamInterface<BadPicture> {};

TEST_P(BadPictureTest, IsOneLineExitOneAndNothingWrittenOrSent) {
    const std::string path = GetParam().make(scratch);
    const std::vector<std::string> before = FilesIn(scratch.Root());
    const std::vector<std::vector<std::string>> runs{
        {"convert", path, scratch.Path("out.h")},
        {"convert", path, scratch.Path("out.png")},
        {"--port", "none", "--image", scratch.Path("shown.pbm"), "--trace", scratch.Path("bus.vcd"), "init",
         "+", "image", path},
        {"--port", "none", "--image", scratch.Path("shown.pbm"), "--trace", scratch.Path("bus.vcd"), "init",
         "+", "play", path}};
    for (const std::vector<std::string>& arguments : runs) {
        const ProgramResult result = Run(arguments);
        EXPECT_EQ(result.status, 1) << arguments.front();
        EXPECT_THAT(result.err, ::testing::StartsWith("lcdctl: "));
        EXPECT_THAT(result.err, HasSubstr("'" + path + "'"));
        EXPECT_THAT(result.err, HasSubstr(GetParam().reason));
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(FilesIn(scratch.Root()), before) << "no picture, no trace, nothing sent";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadPictureTest,
    ::testing::Values(
        BadPicture{"Empty", [](const ScratchDirectory& s) { return s.Write("empty.png", {}); }, "is empty"},
        BadPicture{"Truncated", CutPng, "ends before its picture does: the file is cut short"},
        BadPicture{"GifOfNoImage",
                   [](const ScratchDirectory& s) {
                       return s.Write("empty.gif", Bytes(std::string("GIF89a\x0a\0\x0a\0\0\0\0;", 14)));
                   },
                   "holds no picture"},
        BadPicture{"SvgNamingItself",
                   [](const ScratchDirectory& s) {
                       return s.Write("self.svg",
                                      Bytes("<svg xmlns='http://www.w3.org/2000/svg' "
                                            "xmlns:xlink='http://www.w3.org/1999/xlink' width='8' "
                                            "height='8'><image width='8' height='8' "
                                            "xlink:href='self.svg'/></svg>\n"));
                   },
                   "draws the file 'self.svg'; SVG pictures that read other files are refused"},
        BadPicture{"NotAPicture",
                   [](const ScratchDirectory& s) { return s.Write("notes.png", Bytes("shopping list\n")); },
                   "is not a picture in a format this program reads"},
        BadPicture{"AbsurdSize",
                   [](const ScratchDirectory& s) { return s.Write("huge.pbm", Bytes("P4\n30000 20000\n")); },
                   "is 30000 x 20000; pictures over 100 megapixels are refused"},
        BadPicture{"Directory",
                   [](const ScratchDirectory& s) {
                       std::filesystem::create_directory(s.Path("folder.png"));
                       return s.Path("folder.png");
                   },
                   "is not a regular file"},
        // A named pipe with no writer would block an open for good.
        BadPicture{"Fifo", [](const ScratchDirectory& s) { return s.Fifo("pipe.png"); },
                   "is not a regular file"},
        BadPicture{"Missing", [](const ScratchDirectory& s) { return s.Path("missing.png"); },
                   "No such file or directory"}),
    [](const auto& row) { return std::string(row.param.name); });

// A batch is written whole or not at all: one input that cannot be used leaves no OUT, and says which.
TEST_F(PictureProgramTest, ABatchWithAPictureThatCannotBeUsedWritesNothing) {
    const std::string source = Source();
    const ProgramResult result =
        Run({"convert", source, scratch.Path("missing.png"), scratch.Path("icons.h")});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, ::testing::StartsWith("lcdctl: "));
    EXPECT_THAT(result.err, HasSubstr("'" + scratch.Path("missing.png") + "'"));
    EXPECT_EQ(FilesIn(scratch.Root()), std::vector<std::string>{"source.pbm"});
}

struct WrongLine {
    const char* name;
    std::vector<std::string> arguments;  // "@" stands for the source picture
    std::string error;
};

class WrongPictureLineTest : public PictureProgramTest, public ::testing::WithParamInterface<WrongLine> {};

TEST_P(WrongPictureLineTest, IsExitTwoAndNothingWritten) {
    const std::string source = Source();
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments) {
        argument = argument == "@" ? source : argument;
    }
    const ProgramResult result = Run(arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "lcdctl: " + GetParam().error + "; see lcdctl --help\n");
    EXPECT_EQ(FilesIn(scratch.Root()), std::vector<std::string>{"source.pbm"});
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WrongPictureLineTest,
    ::testing::Values(
        WrongLine{"ConvertToAnUnknownFormat",
                  {"convert", "@", "out.jpg"},
                  "convert OUT must end in one of .bmp .png .pbm .xbm .txt .h .c, not 'out.jpg'"},
        WrongLine{"ImageFileWithoutExtension",
                  {"--port", "none", "--image", "out", "init"},
                  "--image FILE must end in one of .bmp .png .pbm .xbm .txt .h .c, not 'out'"},
        WrongLine{"UnknownFit",
                  {"--port", "none", "image", "@", "--fit", "fill"},
                  "--fit takes contain|cover|stretch|none, not 'fill'"},
        WrongLine{"ConvertUnknownDither",
                  {"convert", "@", "out.h", "--dither", "random"},
                  "--dither takes none|floyd-steinberg|atkinson|bayer, not 'random'"},
        WrongLine{"BatchIntoOnePicture",
                  {"convert", "@", "@", "out.png"},
                  "convert writes several FILEs into one .h or .c file, an array each; 'out.png' is none"},
        WrongLine{"ThresholdOutOfRange",
                  {"convert", "@", "out.h", "--threshold", "300"},
                  "--threshold needs a whole number from 0 to 255, not '300'"}),
    [](const auto& row) { return std::string(row.param.name); });

// An environment variable set for one test and put back afterwards, even when the test fails.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = ::getenv(name)) {
            old_ = old;
        }
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

const std::string SquareAndWord =
    "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
    "<rect width='100' height='100'/><text x='110' y='70' font-size='60'>Hi</text></svg>\n";

// Contained at 0.64: the square is exactly columns 0-63.
void ExpectTheSquareOnTheLeft(const std::string& pbm, const std::string& what) {
    ASSERT_EQ(pbm.size(), 10u + 64 * 16) << what;
    for (std::size_t row = 0; row < 64; ++row) {
        EXPECT_EQ(pbm.substr(10 + row * 16, 8), std::string(8, '\xFF')) << what << ", row " << row;
    }
}

// Qt draws SVG with its font database, which needs a QGuiApplication; lcdctl makes one on the offscreen
// platform, so neither a missing display nor a person's own platform choice gets in the way.
TEST_F(PictureProgramTest, AnSvgIsDrawnWithNoDisplayWhateverPlatformIsSet) {
    const std::string svg = scratch.Write("square.svg", Bytes(SquareAndWord));
    const ScopedVariable noDisplay("DISPLAY", nullptr);
    const ScopedVariable noWayland("WAYLAND_DISPLAY", nullptr);
    for (const char* platform : {"xcb", "wayland", ""}) {
        const ScopedVariable chosen("QT_QPA_PLATFORM", *platform ? platform : nullptr);
        const std::string out = scratch.Path("square.pbm");
        const ProgramResult result = Run({"convert", svg, out});
        ASSERT_EQ(result.status, 0) << platform << ": " << result.err;
        EXPECT_EQ(result.err, "") << platform;
        ExpectTheSquareOnTheLeft(FileText(out), platform);
    }
}

// A still SVG plays as one frame, as image shows it.
TEST_F(PictureProgramTest, AnSvgPlaysAsOneFrame) {
    const std::string svg = scratch.Write("square.svg", Bytes(SquareAndWord));
    const std::string shown = scratch.Path("shown.pbm");
    const ProgramResult result = Run({"--port", "none", "--image", shown, "init", "+", "play", svg});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_THAT(result.out, ::testing::StartsWith("play: 1 frame sent, 0 dropped"));
    ExpectTheSquareOnTheLeft(FileText(shown), "played");
}

}  // namespace
}  // namespace lcd::testing
