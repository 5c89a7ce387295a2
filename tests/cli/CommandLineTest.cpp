// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "capture/ChannelMap.h"
#include "cli/CommandLine.h"

namespace lcd::testing {
namespace {

using cli::ParseCommandLine;
using Words = std::vector<std::string>;

// Builds the write-text request a case expects. Given no lines, the request reads its text from
// input: Text({}, true) becomes {{}, true, true}, which is what "text --small" alone parses to.
CommandRequest Text(Words lines, bool smallFont = false) {
    // The flag is worked out from the lines before they are moved into the request, so it reflects
    // what the caller passed.
    const bool fromInput = lines.empty();
    return WriteTextCommand{std::move(lines), smallFont, fromInput};
}

// Only the file is set, so the other ShowBMPCommand fields must equal the parser's defaults for a
// plain "bmp FILE" to compare equal.
CommandRequest Bmp(std::string file) {
    return ShowBMPCommand{.file = std::move(file)};
}

// A play as its options set it, starting from the defaults.
CommandRequest Play(
    std::string file, const std::function<void(PlayCommand&)>& set = [](PlayCommand&) {}) {
    // The file is fixed first and the callback runs after it, so a case states only the fields its
    // options change. The no-op default callback leaves every other field as PlayCommand declares
    // it, which is what "play FILE" alone must give.
    PlayCommand command{.file = std::move(file)};
    set(command);
    // Returned as a CommandRequest so it can sit in the same vector as the other commands and be
    // compared with the parser's output by value.
    return command;
}

// The options default to a value-initialised PictureOptions, so Image("cat.png") stands for an
// image command with every picture option left at its default.
CommandRequest Image(std::string file, PictureOptions options = {}) {
    return ShowPictureCommand{.file = std::move(file), .picture = options};
}

// Takes whole milliseconds, as --pause-ms does. Test(100) is what "test" alone must give, and
// Test(0) is the lowest pause accepted.
CommandRequest Test(int pauseMs) {
    return TestCommand{.pause = std::chrono::milliseconds(pauseMs)};
}

// These commands take no arguments, so one shared value each is enough to compare against; "init
// now" is rejected rather than producing a different Init.
const CommandRequest Init = InitializeLCDCommand{};
const CommandRequest Clear = ClearDisplayCommand{};
const CommandRequest Picture = DrawPictureCommand{};

// One accepted command line and the exact commands it must yield, in order.
struct GoodCase {
    // Also used as the gtest parameter name by the lambda at the end of each instantiation, so it
    // has to be unique within the suite and use only letters, digits and underscores.
    const char* name;
    // The words after the program name, as ParseCommandLine receives them.
    Words arguments;
    std::vector<CommandRequest> commands;
};

// One fixture per table of cases; each INSTANTIATE_TEST_SUITE_P below feeds it a row at a time.
class GoodCommandLine : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodCommandLine, GivesThePlannedCommandsInOrder) {
    // Parses the row's words with no program name in front of them.
    const auto result = ParseCommandLine(GetParam().arguments);
    // ASSERT stops the case on an unexpected error, so the command comparison below never reports
    // a second, misleading failure for the same cause.
    ASSERT_EQ(result.error, "");
    // Compares the whole vector, so a missing, extra or reordered command fails the case. The
    // '+'-chained cases rely on this to check that order is kept.
    EXPECT_EQ(result.plan.commands, GetParam().commands);
}

// Among the rows: "+" splits commands, and a word after a command that takes a FILE is that FILE
// even when it names a command ("bmp init"). After "text", a word starting with -- counts as an
// option only before the first line, and "--" ends the options. Nine lines are still kept whole,
// because the warning about them is left to a later stage.
INSTANTIATE_TEST_SUITE_P(
    Commands, GoodCommandLine,
    ::testing::Values(
        GoodCase{"Init", {"init"}, {Init}},
        GoodCase{"Chain",
                 {"init", "+", "clear", "+", "picture", "+", "bmp", "logo.bmp"},
                 {Init, Clear, Picture, Bmp("logo.bmp")}},
        GoodCase{"TextLines", {"text", "Hello", "", "wörld"}, {Text({"Hello", "", "wörld"})}},
        GoodCase{"TextSmall", {"text", "--small", "a"}, {Text({"a"}, true)}},
        GoodCase{"TextFromInput", {"text", "+", "text", "--small"}, {Text({}), Text({}, true)}},
        GoodCase{"TextLineAfterDoubleDash", {"text", "--", "--small", "-5"}, {Text({"--small", "-5"})}},
        GoodCase{"TextOptionWordsLaterAreLines", {"text", "a", "--small"}, {Text({"a", "--small"})}},
        GoodCase{"NineLinesAreKeptForTheWarning",
                 {"text", "1", "2", "3", "4", "5", "6", "7", "8", "9"},
                 {Text({"1", "2", "3", "4", "5", "6", "7", "8", "9"})}},
        GoodCase{"TestDefaultPause", {"test"}, {Test(100)}},
        GoodCase{"TestPause", {"test", "--pause-ms", "0"}, {Test(0)}},
        GoodCase{"TestPauseJoined", {"test", "--pause-ms=250", "+", "clear"}, {Test(250), Clear}},
        GoodCase{"BmpFileNamedLikeACommand", {"bmp", "init"}, {Bmp("init")}},
        GoodCase{"PlayOnceAtItsOwnTimes", {"play", "walk.gif"}, {Play("walk.gif")}},
        GoodCase{"PlayEveryOption",
                 {"play", "--fps", "12.5", "walk.gif", "--loop=0", "--full", "--fit", "cover",
                  "--dither=bayer", "--threshold", "90", "--invert", "--rotate", "270", "--flip=h"},
                 {Play("walk.gif",
                       [](PlayCommand& request) {
                           // --loop=0 gives 0 passes, which the error text below calls "until
                           // stopped". --fps 12.5 gives 1000/12.5 = 80 ms a frame, and --full sets
                           // the last field. The file stands between the options, so play accepts
                           // its FILE anywhere among them.
                           request.play = {0, std::chrono::milliseconds(80), true};
                           // --rotate 270 --flip=h --fit cover fill the first group. --invert,
                           // --threshold 90 and --dither=bayer fill the second, in the order
                           // invert, threshold, dither. Spaced and "=" forms of options mix freely
                           // in one command.
                           request.picture = {{Rotation::Clockwise270, Flip::Horizontal, Fit::Cover},
                                              {true, 90, Dither::Bayer}};
                       })}},
        GoodCase{"PlayThenClear",
                 {"play", "a.png", "--fps", "1000", "--loop", "1000000", "+", "clear"},
                 {Play("a.png",
                       [](PlayCommand& request) {
                           // Both values sit at the top of their ranges: 1000 fps gives 1000/1000
                           // = 1 ms frames, and 1'000'000 passes is the largest loop count. Their
                           // error cases show that 1000.5 and 1000001 are refused. Without --full
                           // the flag stays false.
                           request.play = {1'000'000, std::chrono::milliseconds(1), false};
                       }),
                  Clear}},
        GoodCase{"PlayAThirdOfAFrameASecond",
                 {"play", "a.webp", "--fps", "0.3"},
                 {Play("a.webp",
                       [](PlayCommand& request) {
                           // 0.3 fps lasts 1/0.3 = 3.3333333333 s a frame. The expected duration
                           // is held in nanoseconds, with the part below one nanosecond dropped,
                           // so a fractional rate is not rounded to whole milliseconds.
                           request.play.frameDuration = std::chrono::nanoseconds(3'333'333'333);
                       })}},
        GoodCase{"Image", {"image", "cat.png"}, {Image("cat.png")}},
        GoodCase{"ImageWithEveryOptionAroundItsFile",
                 {"image", "--fit", "cover", "--dither=atkinson", "cat.png", "--threshold", "90", "--invert",
                  "--rotate=270", "--flip", "h"},
                 {Image("cat.png", {{Rotation::Clockwise270, Flip::Horizontal, Fit::Cover},
                                    {true, 90, Dither::Atkinson}})}},
        GoodCase{"ImageThresholdBounds",
                 {"image", "a.png", "--threshold", "0", "+", "image", "b.png", "--threshold=255", "--fit",
                  "none", "--flip", "none", "--rotate", "0", "--dither", "bayer"},
                 {Image("a.png", {{}, {false, 0, Dither::None}}),
                  Image("b.png", {{Rotation::None, Flip::None, Fit::None}, {false, 255, Dither::Bayer}})}},
        GoodCase{"ImageWithEveryToneControl",
                 {"image", "face.jpg", "--levels", "auto", "--brightness=-20", "--contrast", "35", "--gamma",
                  "1.8"},
                 {Image("face.jpg",
                        {{}, {.levels = Levels::Auto, .brightness = -20, .contrast = 35, .gamma = 1.8}})}},
        GoodCase{"ImageCroppedOnAnyBackground",
                 {"image", "logo.png", "--fit=cover", "--crop-at", "top", "--background", "auto"},
                 {Image("logo.png",
                        {{.fit = Fit::Cover, .cropAt = CropAt::Top}, {.background = Background::Auto}})}},
        GoodCase{
            "ImageOnACanvasAtAPlace",
            {"image", "icon.png", "--size", "32x24", "--at=96,40"},
            {ShowPictureCommand{.file = "icon.png", .picture = {{.canvas = {32, 24}}, {}}, .at = {96, 40}}}},
        GoodCase{
            "ImageOnTheSmallestCanvasInTheCorner",
            {"image", "dot.png", "--size=1x1", "--at", "127,63"},
            {ShowPictureCommand{.file = "dot.png", .picture = {{.canvas = {1, 1}}, {}}, .at = {127, 63}}}},
        GoodCase{"ImageChainedWithAFileAfterDoubleDash",
                 {"init", "+", "image", "--dither", "floyd-steinberg", "--", "--odd.png", "+", "clear"},
                 {Init, Image("--odd.png", {{}, {false, 128, Dither::FloydSteinberg}}), Clear}}),
    [](const auto& row) { return std::string(row.param.name); });

// One accepted line of leading options, with the port, delay and files they must leave in the
// plan.
struct OptionCase {
    const char* name;
    Words arguments;
    const char* port;  // the transport's row, "" for auto
    // Whatever follows the colon in --port, e.g. "/dev/parport1" or "0xD010", stored as typed;
    // empty when no colon is given.
    std::string argument;
    // Kept as text; "1" when --delay is not given, and "" when it is given empty.
    std::string delay;
    // The --image output path, empty when not given.
    std::string image;
    // The --trace output path, empty when not given.
    std::string trace;
};

class OptionLine : public ::testing::TestWithParam<OptionCase> {};

// Checks each plan field the leading options can set, and that none of these lines asks for help.
TEST_P(OptionLine, SetsThePortTheDelayAndTheFiles) {
    const OptionCase& c = GetParam();
    const auto result = ParseCommandLine(c.arguments);
    ASSERT_EQ(result.error, "");
    // A plan carries exactly one port request, however many --port options were given.
    const PortRequest& port = result.plan.port;
    // A null row stands for auto, written "" in the table. That is why "--port=auto" and the
    // defaults both expect "", while "none" is a row of its own.
    EXPECT_EQ(port.row == nullptr ? std::string() : std::string(port.row->name), c.port);
    EXPECT_EQ(port.argument, c.argument);
    EXPECT_EQ(result.plan.delayText, c.delay);
    EXPECT_EQ(result.plan.imagePath, c.image);
    EXPECT_EQ(result.plan.tracePath, c.trace);
    // helpFor is an optional. It is empty when no help is asked for, and holds "" when general
    // usage is asked for, so has_value() rather than its text tells the two apart.
    EXPECT_FALSE(result.plan.helpFor.has_value());
}

// Options come before the first command. A port given as "name:argument" splits at the colon, so
// "direct:0xD010" gives the row "direct" and the argument "0xD010". The base is only range-checked
// here: 0x1 to 0xfffc, with 0xFFFD refused among the errors.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionLine,
    ::testing::Values(
        OptionCase{"Defaults", {"clear"}, "", "", "1", "", ""},
        OptionCase{"None", {"--port", "none", "clear"}, "none", "", "1", "", ""},
        OptionCase{"Auto", {"--port=auto", "clear"}, "", "", "1", "", ""},
        OptionCase{"Parport", {"--port", "parport", "clear"}, "parport", "", "1", "", ""},
        OptionCase{"ParportDevice",
                   {"--port", "parport:/dev/parport1", "clear"},
                   "parport",
                   "/dev/parport1",
                   "1",
                   "",
                   ""},
        OptionCase{"Direct", {"--port", "direct", "clear"}, "direct", "", "1", "", ""},
        OptionCase{"DirectBase", {"--port", "direct:0xD010", "clear"}, "direct", "0xD010", "1", "", ""},
        OptionCase{"Files",
                   {"--image", "a.png", "--trace=t.vcd", "--delay", "-3", "init"},
                   "",
                   "",
                   "-3",
                   "a.png",
                   "t.vcd"},
        // The Delay text is checked as the window checks its box, when the run starts, not here.
        OptionCase{"DelayTextKeptAsItIs", {"--delay", " 1x", "init"}, "", "", " 1x", "", ""},
        OptionCase{"EmptyDelay", {"--delay=", "init"}, "", "", "", "", ""},
        // Given twice, every option takes its last value, as getopt tools do.
        OptionCase{
            "LastPortWinsOverNone", {"--port", "none", "--port", "auto", "clear"}, "", "", "1", "", ""},
        OptionCase{"LastPortIsNone", {"--port", "direct", "--port=none", "clear"}, "none", "", "1", "", ""},
        OptionCase{"LastFilesAndDelayWin",
                   {"--image", "a.png", "--delay", "5", "--trace", "a.vcd", "--image", "b.png", "--delay=7",
                    "--trace=b.vcd", "init"},
                   "",
                   "",
                   "7",
                   "b.png",
                   "b.vcd"}),
    [](const auto& row) { return std::string(row.param.name); });

// One rejected command line and the exact message it must produce.
struct ErrorCase {
    const char* name;
    Words arguments;
    std::string error;
};

class WrongCommandLine : public ::testing::TestWithParam<ErrorCase> {};

// Checks the message word for word, so any rewording of a parser message has to be matched here.
TEST_P(WrongCommandLine, SaysWhatIsWrongOnOneLine) {
    const auto result = ParseCommandLine(GetParam().arguments);
    EXPECT_EQ(result.error, GetParam().error);
    // Every message must fit on one line, including those that quote a user's word back.
    EXPECT_THAT(result.error, ::testing::Not(::testing::HasSubstr("\n")));
}

// The list of commands in the messages is in a fixed order, which the help tests also draw on
// through EveryCommand. An option word after the first command belongs to that command, so
// "--port" after "+" is unknown. A control character inside a quoted value is shown as a printable
// sign rather than passed through. --image and convert's OUT are checked against the same list of
// endings.
INSTANTIATE_TEST_SUITE_P(
    Errors, WrongCommandLine,
    ::testing::Values(
        ErrorCase{"Nothing",
                  {},
                  "no command given (commands: init, clear, text, picture, bmp, image, test, wiring-check, "
                  "verify, play, replay, faults, convert, font, help)"},
        ErrorCase{"OnlyOptions",
                  {"--port", "none"},
                  "no command given (commands: init, clear, text, picture, bmp, image, test, wiring-check, "
                  "verify, play, replay, faults, convert, font, help)"},
        ErrorCase{"UnknownCommand",
                  {"frob"},
                  "unknown command 'frob' (commands: init, clear, text, picture, bmp, image, test, "
                  "wiring-check, verify, play, replay, faults, convert, font, help)"},
        ErrorCase{"UnknownCommandLater",
                  {"init", "+", "Init"},
                  "unknown command 'Init' (commands: init, clear, text, picture, bmp, image, test, "
                  "wiring-check, verify, play, replay, faults, convert, font, help)"},
        ErrorCase{"UnknownOption", {"--colour", "init"}, "unknown option '--colour'"},
        ErrorCase{"OptionAfterCommandSeparator", {"init", "+", "--port", "none"}, "unknown option '--port'"},
        ErrorCase{"BadPort",
                  {"--port", "lpt1", "init"},
                  "--port takes auto, parport, parport:DEVICE, direct, direct:0xADDR, bridge, bridge:DEVICE "
                  "or none, not 'lpt1'"},
        ErrorCase{"EmptyParportDevice",
                  {"--port", "parport:", "init"},
                  "--port takes auto, parport, parport:DEVICE, direct, direct:0xADDR, bridge, bridge:DEVICE "
                  "or none, not 'parport:'"},
        ErrorCase{"DirectBaseNotHex",
                  {"--port", "direct:0xZ", "init"},
                  "--port direct:0xADDR needs a hexadecimal base address from 0x1 to 0xfffc, not '0xZ'"},
        ErrorCase{"DirectBaseTooHigh",
                  {"--port", "direct:0xFFFD", "init"},
                  "--port direct:0xADDR needs a hexadecimal base address from 0x1 to 0xfffc, not '0xFFFD'"},
        ErrorCase{"PortWithoutValue", {"--port"}, "--port needs a value"},
        ErrorCase{"ImageWithoutValue", {"--image=", "init"}, "--image needs a value"},
        ErrorCase{"BmpWithoutFile", {"bmp"}, "bmp needs a FILE"},
        ErrorCase{"BmpWithoutFileBeforePlus", {"bmp", "+", "init"}, "bmp needs a FILE"},
        ErrorCase{"BmpTwoFiles", {"bmp", "a.bmp", "b.bmp"}, "bmp FILE takes no arguments, but got 'b.bmp'"},
        ErrorCase{"InitWithArgument", {"init", "now"}, "init takes no arguments, but got 'now'"},
        ErrorCase{"LeadingPlus", {"+", "init"}, "a lone '+' must stand between two commands"},
        ErrorCase{"TrailingPlus", {"init", "+"}, "a lone '+' must stand between two commands"},
        ErrorCase{"DoublePlus", {"init", "+", "+", "clear"}, "a lone '+' must stand between two commands"},
        ErrorCase{"TextUnknownOption",
                  {"text", "--big", "a"},
                  "text has no option '--big' (put -- before a line that starts with -)"},
        ErrorCase{"PauseMissing", {"test", "--pause-ms"}, "test --pause-ms needs a value"},
        ErrorCase{"PauseNegative",
                  {"test", "--pause-ms", "-1"},
                  "test --pause-ms needs a whole number of milliseconds from 0 to 3600000, not '-1'"},
        ErrorCase{"PauseNotANumber",
                  {"test", "--pause-ms=fast"},
                  "test --pause-ms needs a whole number of milliseconds from 0 to 3600000, not 'fast'"},
        ErrorCase{"PauseTooLong",
                  {"test", "--pause-ms", "3600001"},
                  "test --pause-ms needs a whole number of milliseconds from 0 to 3600000, not '3600001'"},
        ErrorCase{"TestOtherArgument", {"test", "fast"}, "test takes only --pause-ms N, not 'fast'"},
        ErrorCase{"PlayWithoutFile", {"play", "--full"}, "play needs a FILE"},
        ErrorCase{"PlayEmptyFile", {"play", ""}, "play needs a FILE"},
        ErrorCase{"PlayTwoFiles", {"play", "a.gif", "b.gif"}, "play takes a FILE, but got 'b.gif' too"},
        ErrorCase{"PlayUnknownOption", {"play", "a.gif", "--speed", "2"}, "play has no option '--speed'"},
        ErrorCase{"PlayFpsZero",
                  {"play", "a.gif", "--fps", "0"},
                  "play --fps needs a number of frames a second above 0 and up to 1000, not '0'"},
        ErrorCase{"PlayFpsTooHigh",
                  {"play", "a.gif", "--fps=1000.5"},
                  "play --fps needs a number of frames a second above 0 and up to 1000, not '1000.5'"},
        ErrorCase{"PlayFpsComma",
                  {"play", "a.gif", "--fps", "12,5"},
                  "play --fps needs a number of frames a second above 0 and up to 1000, not '12,5'"},
        ErrorCase{"PlayFpsMissing", {"play", "a.gif", "--fps"}, "play --fps needs a value"},
        ErrorCase{"PlayLoopNegative",
                  {"play", "a.gif", "--loop", "-1"},
                  "play --loop needs a whole number of passes from 0 (until stopped) to 1000000, not '-1'"},
        ErrorCase{
            "PlayLoopTooMany",
            {"play", "a.gif", "--loop", "1000001"},
            "play --loop needs a whole number of passes from 0 (until stopped) to 1000000, not '1000001'"},
        ErrorCase{"PlayThresholdMissing", {"play", "a.gif", "--threshold"}, "play --threshold needs a value"},
        ErrorCase{"ImageWithoutFile", {"image", "--invert"}, "image needs a FILE"},
        ErrorCase{"ImageEmptyFile", {"image", ""}, "image needs a FILE"},
        ErrorCase{"ImageTwoFiles", {"image", "a.png", "b.png"}, "image takes a FILE, but got 'b.png' too"},
        ErrorCase{"ImageBadFit",
                  {"image", "a.png", "--fit", "fill"},
                  "--fit takes contain|cover|stretch|none, not 'fill'"},
        ErrorCase{"ImageBadDither",
                  {"image", "a.png", "--dither=fs"},
                  "--dither takes none|floyd-steinberg|atkinson|bayer, not 'fs'"},
        ErrorCase{"ImageBadRotation",
                  {"image", "a.png", "--rotate", "45"},
                  "--rotate takes 0|90|180|270, not '45'"},
        ErrorCase{"ImageBadFlip", {"image", "a.png", "--flip", "x"}, "--flip takes none|h|v, not 'x'"},
        ErrorCase{"ImageThresholdTooHigh",
                  {"image", "a.png", "--threshold", "256"},
                  "--threshold needs a whole number from 0 to 255, not '256'"},
        ErrorCase{"ImageThresholdNegative",
                  {"image", "a.png", "--threshold=-1"},
                  "--threshold needs a whole number from 0 to 255, not '-1'"},
        ErrorCase{"ImageOptionWithoutValue", {"image", "a.png", "--fit"}, "image --fit needs a value"},
        ErrorCase{"ImageSizeTooWide",
                  {"image", "a.png", "--size", "129x8"},
                  "--size needs WxH from 1x1 to 128x64, not '129x8'"},
        ErrorCase{"ImageSizeEmpty",
                  {"image", "a.png", "--size=0x8"},
                  "--size needs WxH from 1x1 to 128x64, not '0x8'"},
        ErrorCase{"ImageSizeNotAPair",
                  {"image", "a.png", "--size", "32"},
                  "--size needs WxH from 1x1 to 128x64, not '32'"},
        ErrorCase{"ImageAtOffTheDisplay",
                  {"image", "a.png", "--at", "128,0"},
                  "--at needs X,Y on the display (X 0-127, Y 0-63), not '128,0'"},
        ErrorCase{"ImageAtNotAPair",
                  {"image", "a.png", "--at", "4"},
                  "--at needs X,Y on the display (X 0-127, Y 0-63), not '4'"},
        ErrorCase{"ImagePlacedPastTheEdge",
                  {"image", "a.png", "--size", "32x32", "--at", "97,16"},
                  "image --at 97,16 puts the 32x32 picture past the 128x64 display's edge"},
        ErrorCase{"ImageBadBackground",
                  {"image", "a.png", "--background", "transparent"},
                  "--background takes white|black|auto, not 'transparent'"},
        ErrorCase{"ImageBadCrop",
                  {"image", "a.png", "--crop-at=middle"},
                  "--crop-at takes center|top|bottom|left|right, not 'middle'"},
        ErrorCase{"ImageBrightnessTooHigh",
                  {"image", "a.png", "--brightness", "101"},
                  "--brightness needs a whole number from -100 to 100, not '101'"},
        ErrorCase{"ImageContrastNotWhole",
                  {"image", "a.png", "--contrast", "2.5"},
                  "--contrast needs a whole number from -100 to 100, not '2.5'"},
        ErrorCase{"ImageGammaZero",
                  {"image", "a.png", "--gamma", "0"},
                  "--gamma needs a number from 0.1 to 10, not '0'"},
        ErrorCase{"ImageGammaWord",
                  {"image", "a.png", "--gamma=high"},
                  "--gamma needs a number from 0.1 to 10, not 'high'"},
        ErrorCase{
            "ImageBadLevels", {"image", "a.png", "--levels", "on"}, "--levels takes none|auto, not 'on'"},
        ErrorCase{"PlayHasNoCanvas", {"play", "a.gif", "--size", "32x32"}, "play has no option '--size'"},
        ErrorCase{
            "ImageInvertWithValue", {"image", "a.png", "--invert=yes"}, "image --invert takes no value"},
        ErrorCase{"ImageHasNoName", {"image", "a.png", "--name", "logo"}, "image has no option '--name'"},
        ErrorCase{"ImageOptionShownAsText",
                  {"image", "a.png", "--fit=\x1b[2J"},
                  "--fit takes contain|cover|stretch|none, not '\xE2\x90\x9B[2J'"},
        ErrorCase{"ImageFileOfNoKnownFormat",
                  {"--image", "out.jpg", "init"},
                  "--image FILE must end in one of .bmp .png .pbm .xbm .txt .h .c, not 'out.jpg'"},
        ErrorCase{"ImageFileWithoutExtension",
                  {"--image", "out", "init"},
                  "--image FILE must end in one of .bmp .png .pbm .xbm .txt .h .c, not 'out'"},
        ErrorCase{"ConvertWithoutOut", {"convert", "a.png"}, "convert needs a FILE and an OUT"},
        ErrorCase{"ConvertSeveralIntoOnePicture",
                  {"convert", "a.png", "b.svg", "c.pbm"},
                  "convert writes several FILEs into one .h or .c file, an array each; 'c.pbm' is none"},
        ErrorCase{"ConvertCompressIntoAPicture",
                  {"convert", "walk.gif", "walk.png", "--compress"},
                  "--compress writes a moving picture's changes into a C array: OUT must end in .h or .c"},
        ErrorCase{"ConvertWithoutAnyFile", {"convert", "--name", "logo"}, "convert needs a FILE and an OUT"},
        ErrorCase{"ConvertOutOfNoKnownFormat",
                  {"convert", "a.png", "b.gif"},
                  "convert OUT must end in one of .bmp .png .pbm .xbm .txt .h .c, not 'b.gif'"},
        ErrorCase{
            "ConvertAfterAnOption",
            {"--port", "none", "convert", "a.png", "b.h"},
            "convert takes its options after it and touches no port: lcdctl convert FILE... OUT [PICTURE "
            "OPTIONS] [--size WxH] [--frame N] [--name NAME] [--progmem] [--compress]"},
        ErrorCase{
            "ConvertChained",
            {"convert", "a.png", "b.h", "+", "init"},
            "convert stands alone, with no '+': lcdctl convert FILE... OUT [PICTURE OPTIONS] [--size WxH] "
            "[--frame N] [--name NAME] [--progmem] [--compress]"},
        ErrorCase{
            "FaultsChained", {"init", "+", "faults"}, "faults stands alone, with no '+': lcdctl faults"},
        ErrorCase{"ConvertProgmemForAPicture",
                  {"convert", "a.png", "b.png", "--progmem"},
                  "--progmem puts a C array in program memory: OUT must end in .h or .c"},
        ErrorCase{"ConvertNameForAPicture",
                  {"convert", "a.png", "b.pbm", "--name", "logo"},
                  "--name names the data of a .xbm, .h or .c file, and OUT is none of them"},
        ErrorCase{"ConvertNameNoIdentifier",
                  {"convert", "a.png", "b.h", "--name=2fast"},
                  "--name needs a C identifier (letters, digits and _, not starting with a digit or _, no "
                  "keyword), not '2fast'"},
        ErrorCase{"ConvertNameKeyword",
                  {"convert", "a.png", "b.c", "--name", "int"},
                  "--name needs a C identifier (letters, digits and _, not starting with a digit or _, no "
                  "keyword), not 'int'"},
        ErrorCase{"ConvertFrameZero",
                  {"convert", "a.gif", "b.png", "--frame", "0"},
                  "convert --frame needs a frame number from 1 up, not '0'"},
        ErrorCase{"ConvertFrameNotANumber",
                  {"convert", "a.gif", "b.png", "--frame=last"},
                  "convert --frame needs a frame number from 1 up, not 'last'"},
        ErrorCase{"ConvertUnknownOption",
                  {"convert", "a.png", "b.c", "--small"},
                  "convert has no option '--small'"}),
    [](const auto& row) { return std::string(row.param.name); });

// A convert line and the ConvertCommand it must produce. Convert keeps its own plan instead of a
// list of commands.
struct ConversionCase {
    const char* name;
    Words arguments;
    // Filled positionally in the rows: inputs, output, picture options, file options as {name,
    // progmem, compress}, then frame.
    cli::ConvertCommand conversion;
};

class ConversionLine : public ::testing::TestWithParam<ConversionCase> {};

// Convert must come back as the plan's own command with no ordinary commands beside it, which is
// what makes it stand alone.
TEST_P(ConversionLine, IsTheWholePlan) {
    const auto result = ParseCommandLine(GetParam().arguments);
    ASSERT_EQ(result.error, "");
    // own must hold a value before it is dereferenced on the next line.
    ASSERT_TRUE(result.plan.own.has_value());
    // get_if gives null when own holds some other command, and ASSERT_NE stops the case before
    // that null is used.
    const auto* conversion = std::get_if<cli::ConvertCommand>(&*result.plan.own);
    ASSERT_NE(conversion, nullptr);
    const cli::ConvertCommand& expected = GetParam().conversion;
    // Compared field by field, so a failure names the field that differs.
    EXPECT_EQ(conversion->inputs, expected.inputs);
    EXPECT_EQ(conversion->output, expected.output);
    EXPECT_EQ(conversion->picture, expected.picture);
    EXPECT_EQ(conversion->file.name, expected.file.name);
    EXPECT_EQ(conversion->file.progmem, expected.file.progmem);
    EXPECT_EQ(conversion->file.compress, expected.file.compress);
    EXPECT_EQ(conversion->frame, expected.frame);
    // Nothing else is queued, matching the rule that convert takes no '+'.
    EXPECT_TRUE(result.plan.commands.empty());
}

// Endings are matched regardless of case, so "icons.H" and "cat.XBM" are accepted while "b.gif" is
// refused. In "Batch" several FILEs go into one .h, and the last plain word is OUT. Without
// --dither the threshold is 128, and without --fit the fit is Contain, as the Pbm row shows.
INSTANTIATE_TEST_SUITE_P(
    Conversions, ConversionLine,
    ::testing::Values(
        ConversionCase{"Plain", {"convert", "cat.jpg", "cat.h"}, {{"cat.jpg"}, "cat.h", {}, {}}},
        ConversionCase{"OneFrame",
                       {"convert", "walk.gif", "--frame", "2", "walk.png"},
                       {{"walk.gif"}, "walk.png", {}, {}, 2}},
        ConversionCase{"ArrayInProgramMemory",
                       {"convert", "--progmem", "cat.jpg", "--name=logo", "out/cat.c", "--dither", "bayer"},
                       {{"cat.jpg"}, "out/cat.c", {{}, {false, 128, Dither::Bayer}}, {"logo", true}}},
        ConversionCase{"Compressed",
                       {"convert", "walk.gif", "walk.h", "--compress"},
                       {{"walk.gif"}, "walk.h", {}, {"", false, true}}},
        ConversionCase{"Batch",
                       {"convert", "ok.png", "--name", "icon", "cancel.svg", "walk.gif", "icons.H"},
                       {{"ok.png", "cancel.svg", "walk.gif"}, "icons.H", {}, {"icon", false}}},
        ConversionCase{"NamedXbm",
                       {"convert", "cat.svg", "cat.XBM", "--name", "cat", "--fit=stretch", "--invert"},
                       {{"cat.svg"},
                        "cat.XBM",
                        {{Rotation::None, Flip::None, Fit::Stretch}, {true, 128, Dither::None}},
                        {"cat", false}}},
        ConversionCase{"Pbm",
                       {"convert", "a.png", "a.pbm", "--rotate", "90", "--flip", "v", "--threshold", "200"},
                       {{"a.png"},
                        "a.pbm",
                        {{Rotation::Clockwise90, Flip::Vertical, Fit::Contain}, {false, 200, Dither::None}},
                        {}}}),
    [](const auto& row) { return std::string(row.param.name); });

// --help or -h among the leading options asks for the general usage even before an unknown command
// like "frob", which would otherwise be an error. "help" alone does the same; "" in helpFor means
// the general usage rather than one command's.
TEST(HelpOption, AsksForTheUsageWhereverItStandsAmongTheOptions) {
    EXPECT_EQ(ParseCommandLine({"--help"}).plan.helpFor, "");
    EXPECT_EQ(ParseCommandLine({"--port", "none", "-h", "frob"}).plan.helpFor, "");
    EXPECT_EQ(ParseCommandLine({"help"}).plan.helpFor, "");
}

// Every command's own help, whichever way it is asked for, and never a command run instead: bmp does not
// take --help for its FILE, text takes it for a line only after --.
TEST(HelpOption, AsksForOneCommandsHelp) {
    // Each row pairs a command line with the command whose help it must ask for. The "play a.gif
    // --help" row shows that help wins even after a FILE.
    const std::vector<std::pair<Words, std::string>> rows{
        {{"help", "convert"}, "convert"},
        {{"convert", "--help"}, "convert"},
        {{"bmp", "--help"}, "bmp"},
        {{"replay", "-h"}, "replay"},
        {{"play", "a.gif", "--help"}, "play"},
        {{"faults", "--help"}, "faults"},
        {{"init", "+", "text", "--help"}, "text"},
    };
    // Runs every way of asking through the parser and expects no error at all.
    for (const auto& [arguments, word] : rows) {
        const auto result = ParseCommandLine(arguments);
        // Streams the first word so a failing row can be told from the others in the test output.
        EXPECT_EQ(result.error, "") << arguments.front();
        EXPECT_EQ(result.plan.helpFor, word) << arguments.front();
        // No command is planned beside the help request, so asking for help cannot start a run.
        EXPECT_TRUE(result.plan.commands.empty());
    }
    // After "--", text takes "--help" as a line, so this plans a text command instead of showing
    // help.
    EXPECT_EQ(ParseCommandLine({"text", "--", "--help"}).plan.commands,
              (std::vector<CommandRequest>{Text({"--help"})}));
    // An unknown word after "help" is an error, and the message carries the "help: " prefix in
    // front of the usual unknown-command text.
    EXPECT_EQ(ParseCommandLine({"help", "frob"}).error,
              "help: unknown command 'frob' (commands: init, clear, text, picture, bmp, image, test, "
              "wiring-check, verify, play, replay, faults, convert, font, help)");
}

// --strict is a leading flag; it sits among the other leading options without taking the next word
// as its value.
TEST(StrictOption, StandsBeforeTheCommandsTakingNoValue) {
    const auto result = ParseCommandLine({"--strict", "--delay", "0", "init", "+", "clear"});
    ASSERT_EQ(result.error, "");
    // Set here, while the delay text and both commands still come through unchanged.
    EXPECT_TRUE(result.plan.strict);
    EXPECT_EQ(result.plan.delayText, "0");
    EXPECT_EQ(result.plan.commands, (std::vector<CommandRequest>{Init, Clear}));
    // Off unless given.
    EXPECT_FALSE(ParseCommandLine({"init"}).plan.strict);
    // Giving it a value with "=" is an error rather than being ignored.
    EXPECT_EQ(ParseCommandLine({"--strict=yes", "init"}).error, "--strict takes no value");
}

// The help of each command starts with its usage line built from the same synopsis the command
// table holds, so help cannot drift from the table. A word naming no command gives empty help.
TEST(HelpOption, EveryCommandsHelpGivesItsSynopsisAndEveryOption) {
    for (const CommandInfo* info : cli::EveryCommand()) {
        const std::string help = cli::HelpText(info->word);
        EXPECT_THAT(help, ::testing::StartsWith("Usage: lcdctl " + std::string(info->synopsis) + "\n"))
            << info->word;
    }
    const std::string play = cli::HelpText("play");
    // Spot checks on play's help for each option the parser accepts for play.
    for (const char* option : {"--fps N", "--loop N", "--full", "--fit contain|cover|stretch|none",
                               "--dither", "--threshold N", "--invert", "--rotate", "--flip"}) {
        EXPECT_THAT(play, ::testing::HasSubstr(option));
    }
    EXPECT_THAT(cli::HelpText("convert"), ::testing::HasSubstr("--progmem"));
    EXPECT_THAT(cli::HelpText("replay"), ::testing::HasSubstr("--strict"));
    // Empty text for an unknown word, which the "help frob" error depends on not being mistaken
    // for a help page.
    EXPECT_EQ(cli::HelpText("frob"), "");
}

// The general usage must name each command's synopsis as an indented line and list the transports
// that --port takes.
TEST(HelpOption, TheUsageNamesEveryCommandAndTransport) {
    const std::string usage = cli::UsageText();
    EXPECT_THAT(usage,
                ::testing::StartsWith("Usage: lcdctl [OPTIONS] COMMAND [ARGS] [+ COMMAND [ARGS]]...\n"));
    for (const CommandInfo* info : cli::EveryCommand()) {
        // The two leading spaces match the indent of the command list in the usage text.
        EXPECT_THAT(usage, ::testing::HasSubstr("  " + std::string(info->synopsis))) << info->word;
    }
    for (const char* port : {"parport[:DEVICE]", "direct[:0xADDR]", "none"}) {
        EXPECT_THAT(usage, ::testing::HasSubstr(port));
    }
}

// One replay line and what it must leave in the plan. It covers the capture file, the replay
// options, the image and trace paths, the wiring fault and the strict flag, all of which replay
// takes after its own word.
struct ReplayCase {
    const char* name;
    Words arguments;
    std::string capture;
    ReplayOptions replay;
    std::string image;
    std::string trace;
    WiringFault fault;
    bool strict;
};

// Builds the expected replay options by running the channel text through the same ParseChannelMap
// as the command line, so the case compares parsed maps, not text.
ReplayOptions ReplayWith(const char* channels, SelectPolarity selects, const char* format) {
    ReplayOptions options;
    options.channels = ParseChannelMap(channels);
    options.selects = selects;
    options.inputFormat = format;
    return options;
}

class ReplayLine : public ::testing::TestWithParam<ReplayCase> {};

// Replay must be a plan of its own. No port is opened, and the first command is the ReplayCommand
// with the options it was given.
TEST_P(ReplayLine, StandsAloneOnTheVirtualModuleWithItsOwnOptions) {
    const ReplayCase& c = GetParam();
    const auto result = ParseCommandLine(c.arguments);
    ASSERT_EQ(result.error, "");
    const cli::Plan& plan = result.plan;
    // Checked before the command is read, so a non-replay plan stops the case here.
    ASSERT_TRUE(plan.IsReplay());
    EXPECT_TRUE(plan.port.OpensNothing()) << "a replay touches no port";
    // std::get throws std::bad_variant_access if the first command is some other kind, which would
    // fail the case with an exception.
    const auto& replay = std::get<ReplayCommand>(plan.commands[0]);
    EXPECT_EQ(replay.file, c.capture);
    EXPECT_EQ(replay.replay, c.replay);
    EXPECT_EQ(plan.imagePath, c.image);
    EXPECT_EQ(plan.tracePath, c.trace);
    EXPECT_EQ(plan.wiringFault, c.fault);
    EXPECT_EQ(plan.strict, c.strict);
}

// "RS=LA9" is expected to equal "DI=LA9", since RS is taken as another name for the DI signal.
// --image, --trace and --strict are accepted after "replay", though not before it. "--" lets a
// capture name that starts with "-" through.
INSTANTIATE_TEST_SUITE_P(
    Replays, ReplayLine,
    ::testing::Values(
        ReplayCase{"CaptureAlone", {"replay", "bus.sr"}, "bus.sr", {}, "", "", CorrectWiring, false},
        ReplayCase{"EveryOption",
                   {"replay", "bus.csv", "--channels", "E=LA8,RS=LA9", "--cs=active-low", "--format",
                    "csv:samplerate=1M", "--image", "out.png", "--trace=t.vcd", "--wiring-fault", "d2-d5",
                    "--strict"},
                   "bus.csv",
                   ReplayWith("E=LA8,DI=LA9", SelectPolarity::ActiveLow, "csv:samplerate=1M"),
                   "out.png",
                   "t.vcd",
                   *ParseFault("d2-d5"),
                   true},
        ReplayCase{"OptionsBeforeTheCapture",
                   {"replay", "--strict", "--cs", "active-high", "bus.vcd"},
                   "bus.vcd",
                   {},
                   "",
                   "",
                   CorrectWiring,
                   true},
        ReplayCase{"CaptureThatLooksLikeAnOption",
                   {"replay", "--image", "a.pbm", "--", "-bus.vcd"},
                   "-bus.vcd",
                   {},
                   "a.pbm",
                   "",
                   CorrectWiring,
                   false}),
    [](const auto& row) { return std::string(row.param.name); });

// A second instantiation of the same fixture. Its own prefix keeps its row names apart from the
// first table's. Several messages are built from ReplayCommand's synopsis, so they follow it if
// the synopsis changes.
INSTANTIATE_TEST_SUITE_P(
    ReplayErrors, WrongCommandLine,
    ::testing::Values(
        ErrorCase{"NoCapture", {"replay"}, "replay needs a CAPTURE file"},
        ErrorCase{"NoCaptureAfterOptions", {"replay", "--strict"}, "replay needs a CAPTURE file"},
        ErrorCase{
            "TwoCaptures", {"replay", "a.sr", "b.sr"}, "replay takes one CAPTURE, but got a second, 'b.sr'"},
        ErrorCase{"OptionBefore",
                  {"--port", "none", "replay", "a.sr"},
                  "replay takes its options after it and touches no port: lcdctl " +
                      std::string(ReplayCommand::Info.synopsis)},
        ErrorCase{"ImageBefore",
                  {"--image", "a.png", "replay", "a.sr"},
                  "replay takes its options after it and touches no port: lcdctl " +
                      std::string(ReplayCommand::Info.synopsis)},
        ErrorCase{"AfterACommand",
                  {"init", "+", "replay", "a.sr"},
                  "replay stands alone, with no '+': lcdctl " + std::string(ReplayCommand::Info.synopsis)},
        ErrorCase{"FollowedByACommand",
                  {"replay", "a.sr", "+", "init"},
                  "replay stands alone, with no '+': lcdctl " + std::string(ReplayCommand::Info.synopsis)},
        ErrorCase{"PortOption", {"replay", "a.sr", "--port", "none"}, "replay has no option '--port'"},
        ErrorCase{"BadSelects",
                  {"replay", "a.sr", "--cs", "low"},
                  "replay --cs takes active-high or active-low, not 'low'"},
        ErrorCase{"BadChannelMap",
                  {"replay", "a.sr", "--channels", "D8=LA8"},
                  "replay --channels: the channel map names 'D8', which is none of the signals D0-D7, E, DI "
                  "(or RS), CS1, CS2, RW"},
        ErrorCase{"BadFormat",
                  {"replay", "a.csv", "--format", ":samplerate=1M"},
                  "replay --format: the input format ':samplerate=1M' names no format"},
        ErrorCase{
            "ChannelsWithoutValue", {"replay", "a.sr", "--channels"}, "replay --channels needs a value"},
        ErrorCase{"EmptyImage", {"replay", "a.sr", "--image="}, "replay --image needs a value"},
        ErrorCase{
            "BadWiringFault",
            {"replay", "a.sr", "--wiring-fault", "d9-low"},
            "--wiring-fault takes a fault name such as d3-low, d2-d5 or cs-swapped (lcdctl faults lists "
            "them), not 'd9-low'"}),
    [](const auto& row) { return std::string(row.param.name); });

// --help after replay's capture and among its options still gives replay's help, not an
// unknown-option error.
TEST(HelpOption, IsTakenAmongReplaysOptionsToo) {
    EXPECT_EQ(ParseCommandLine({"replay", "a.sr", "--help"}).plan.helpFor, "replay");
}

}  // namespace
}  // namespace lcd::testing
