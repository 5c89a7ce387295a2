// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the built lcdctl as a person would, and checks its exit status, its messages and the files it
// leaves, against pictures drawn by hand.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DisplayPicture.h"
#include "RunLcdctl.h"
#include "ScratchDirectory.h"
#include "SigrokSessionFile.h"
#include "capture/HoldCaptures.h"
#include "picture/AnimationFiles.h"
#include "picture/BitmapFiles.h"

namespace lcd::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Three black dots in an otherwise white 128 x 64 one-bit bitmap (palette entry 0 black): (0, 63) in the
// bottom row, which the file holds first; (7, 0) in the top row, which it holds last; (127, 23) on the
// right half.
std::vector<std::uint8_t> ThreeDotsBitmap() {
    // Rows are 16 bytes (128 pixels at one bit each) and held bottom row first, so pixel (x, y)
    // sits at byte (63 - y) * 16 + x / 8 past PixelStart. With 0xFF filling the rest, each dot is
    // one cleared bit: 0x7F at byte 0 clears the leftmost bit, (0, 63); 0xFE at 63 * 16 clears the
    // rightmost bit of the top row's first byte, (7, 0); 0xFE at 40 * 16 + 15 gives (127, 23).
    return MonochromeFile(
        0xFF,
        {{PixelStart + 0, 0x7F}, {PixelStart + 63 * 16, 0xFE}, {PixelStart + (63 - 23) * 16 + 15, 0xFE}});
}

// The same three dots as ThreeDotsBitmap, set on an otherwise empty Picture; Set returns the
// picture, so the calls chain.
Picture ThreeDots() {
    return Picture().Set(0, 63).Set(7, 0).Set(127, 23);
}

// The names come in directory order, unsorted; every check in this file compares against an empty
// list or a single name, so the order never matters.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Each test gets its own ScratchDirectory; Run starts lcdctl with the scratch folder's root and
// hands `input` on as its standard input, empty unless given.
class LcdctlTest : public ::testing::Test {
  protected:
    ProgramResult Run(std::vector<std::string> arguments, const std::string& input = "") {
        return RunLcdctl(std::move(arguments), scratch.Root(), input);
    }
    ScratchDirectory scratch;
};

// "1,5" is no integer, and the run fails with status 1 before --image is written; the message is
// checked word for word.
TEST_F(LcdctlTest, ABadDelayGivesTheWindowsTextAndWritesNothing) {
    const auto result =
        Run({"--port", "none", "--delay", "1,5", "--image", scratch.Path("out.png"), "clear"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "lcdctl: '1,5' is not a valid integer value\n");
    EXPECT_THAT(FilesIn(scratch.Root()), ::testing::IsEmpty());
}

struct UnusableBitmap {
    const char* name;
    const char* path;  // "@" stands for the scratch folder
    // Empty for the "@" rows, whose message is built in the test from the path it ends up with.
    const char* message;
};

class UnusableBitmapTest : public LcdctlTest, public ::testing::WithParamInterface<UnusableBitmap> {};

TEST_P(UnusableBitmapTest, IsRefusedBeforeAnythingIsWritten) {
    std::string path = GetParam().path;
    std::string message = GetParam().message;
    // The scratch root itself is a directory; its message names the path, so it is made here
    // rather than in the row.
    if (path == "@") {
        path = scratch.Root();
        message = "'" + path + "' is not a regular file";
    } else if (path == "@missing") {
        path = scratch.Path("missing.bmp");
        message = "Could not open '" + path + "': No such file or directory";
    } else if (path == "@text") {
        // A file that starts with "BM" as a bitmap does but holds only five bytes, which the run
        // must call damaged or unsupported.
        path = scratch.Write("notes.bmp", {'B', 'M', 'a', 'd', '\n'});
        message = "'" + path + "' is a damaged or unsupported bitmap (BMP) file";
    }
    // Both --image and --trace are asked for, so the empty folder afterwards shows that neither
    // output was started.
    const auto result = Run({"--port", "none", "--image", scratch.Path("out.pbm"), "--trace",
                             scratch.Path("bus.vcd"), "init", "+", "bmp", path});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "lcdctl: " + message + "\n");
    std::vector<std::string> files = FilesIn(scratch.Root());
    // notes.bmp is the test's own input; removing it leaves only what lcdctl might have made.
    std::erase(files, "notes.bmp");
    EXPECT_THAT(files, ::testing::IsEmpty());
}

// /dev/null is a character device, refused as not a regular file; its path is fixed, so the row
// carries the whole message.
INSTANTIATE_TEST_SUITE_P(
    Files, UnusableBitmapTest,
    ::testing::Values(UnusableBitmap{"Missing", "@missing", ""}, UnusableBitmap{"Directory", "@", ""},
                      UnusableBitmap{"NotABitmap", "@text", ""},
                      UnusableBitmap{"DevNull", "/dev/null", "'/dev/null' is not a regular file"}),
    [](const auto& row) { return std::string(row.param.name); });

struct WrongLine {
    const char* name;
    std::vector<std::string> arguments;
    const char* error;
};

class WrongLineTest : public LcdctlTest, public ::testing::WithParamInterface<WrongLine> {};

TEST_P(WrongLineTest, ExitsWithStatusTwoAndOneLine) {
    // --image comes first, ahead of each row's own words, so a run that went further than it
    // should would leave out.png behind.
    std::vector<std::string> arguments{"--image", scratch.Path("out.png")};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const auto result = Run(arguments);
    EXPECT_EQ(result.status, 2);
    // Status 2 and the pointer to --help mark a wrong command line.
    EXPECT_EQ(result.err, std::string("lcdctl: ") + GetParam().error + "; see lcdctl --help\n");
    EXPECT_THAT(FilesIn(scratch.Root()), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WrongLineTest,
    ::testing::Values(
        WrongLine{"UnknownCommand",
                  {"--port", "none", "blink"},
                  "unknown command 'blink' (commands: init, clear, text, picture, bmp, image, test, "
                  "wiring-check, verify, play, replay, faults, convert, font, help)"},
        WrongLine{"UnknownOption", {"--port", "none", "--fast", "init"}, "unknown option '--fast'"},
        WrongLine{"BmpWithoutFile", {"--port", "none", "init", "+", "bmp"}, "bmp needs a FILE"},
        WrongLine{"WiringFaultOnARealPort",
                  {"--port", "auto", "--wiring-fault", "d3-low", "init"},
                  "--wiring-fault miswires the virtual module only, and needs --port none"}),
    [](const auto& row) { return std::string(row.param.name); });

// One run of verify: its arguments, the exit status it must give and its standard output word for
// word.
struct VerifyRun {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string out;
};

class VerifyRunTest : public LcdctlTest, public ::testing::WithParamInterface<VerifyRun> {};

// The module check on the virtual module alone: its verdict on standard output, exit status 0 when whole,
// 5 when not; on a port that cannot read, 1, having said so.
TEST_P(VerifyRunTest, SaysWhatItFoundAndExitsWithItsStatus) {
    const auto result = Run(GetParam().arguments);
    EXPECT_EQ(result.status, GetParam().status) << result.err;
    EXPECT_EQ(result.out, GetParam().out);
}

// With --wiring-fault d3-low the virtual module is miswired, and verify names DB3 and exits 5
// instead of 0.
INSTANTIATE_TEST_SUITE_P(
    Modules, VerifyRunTest,
    ::testing::Values(
        VerifyRun{
            "Whole",
            {"--port", "none", "verify"},
            0,
            "verify: the module is whole: both controllers answer, their display follows on and off, and "
            "every byte of their RAM reads back as written\n"},
        VerifyRun{"ALineStuck",
                  {"--port", "none", "--wiring-fault", "d3-low", "init", "+", "verify"},
                  5,
                  "verify: DB3 reads 0 wherever 1 was written: check the wire to DB3 (open, or shorted to "
                  "ground)\n"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(LcdctlTest, InitThenBmpShowsThePictureInThePng) {
    const std::string bitmap = scratch.Write("logo.bmp", ThreeDotsBitmap());
    const std::string image = scratch.Path("out.png");
    const auto result = Run({"--port", "none", "--image", image, "init", "+", "bmp", bitmap});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The "png:" prefix has ImageMagick read the file as PNG whatever its name; the result must
    // equal the three dots exactly.
    EXPECT_EQ(ReadWithImageMagick("png:" + image, scratch.Root()), ThreeDots());
}

TEST_F(LcdctlTest, InitThenBmpShowsThePictureInThePbm) {
    const std::string bitmap = scratch.Write("logo.bmp", ThreeDotsBitmap());
    const std::string image = scratch.Path("out.pbm");
    ASSERT_EQ(Run({"--port", "none", "--image", image, "init", "+", "bmp", bitmap}).status, 0);
    // The PBM is compared as text against the Picture's own PBM.
    EXPECT_EQ(FileText(image), ThreeDots().Pbm());
}

TEST_F(LcdctlTest, ABitmapOfAnotherSizeIsSentWithTheWindowsNote) {
    // Byte 18 is the low byte of the BMP info header's width, little-endian, so writing 0x40 there
    // turns 128 into 64.
    std::vector<std::uint8_t> file = ThreeDotsBitmap();
    file[18] = 0x40;  // width 64: the rows are read as 128 wide all the same
    const std::string bitmap = scratch.Write("narrow.bmp", file);
    const std::string image = scratch.Path("out.pbm");
    const auto result = Run({"--port", "none", "--image", image, "init", "+", "bmp", bitmap});
    // The changed width is only warned about: status stays 0.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err,
              "lcdctl: warning: " + bitmap +
                  ": The file is 64 x 64 at 1 bit per pixel; the display expects 128 x 64 at 1 bit "
                  "per pixel, so it shows scrambled. lcdctl image fits it to the display.\n");
    EXPECT_EQ(FileText(image), ThreeDots().Pbm()) << "the conversion reads fixed offsets";
}

TEST_F(LcdctlTest, ClearAfterThePictureLeavesEveryPixelWhite) {
    // The extension is given in capitals, and the output is still the PBM of an all-white display.
    const std::string image = scratch.Path("out.PBM");
    ASSERT_EQ(Run({"--port", "none", "--image", image, "init", "+", "picture", "+", "clear"}).status, 0);
    EXPECT_EQ(FileText(image), Picture().Pbm());
}

TEST_F(LcdctlTest, TextDrawsKnownGlyphsFromArgumentsAndFromInput) {
    const std::string image = scratch.Path("out.pbm");
    ::setenv("LC_ALL", "C", 1);  // as on a machine with no locales: the arguments are UTF-8 all the same
    // The small '!' is 0x5F in its third column: rows 0-4 and 6; it comes through standard input. The
    // large full block (U+2588, code page 437's 0xDB) is an 8 x 8 square, here on page 1 as the second
    // argument.
    const auto result = Run({"--port", "none", "--image", image, "init", "+", "clear", "+", "text", "--small",
                             "+", "text", "", "\xE2\x96\x88"},
                            "!\n");
    ::unsetenv("LC_ALL");
    ASSERT_EQ(result.status, 0) << result.err;
    Picture expected;
    // 0x5F is bits 0-4 and 6 (1 + 2 + 4 + 8 + 16 + 64 = 95), one bit per row from the top, so the
    // '!' lights x 2 at rows 0-4 and 6.
    for (int y : {0, 1, 2, 3, 4, 6}) {
        expected.Set(2, y);
    }
    // The second text command's first argument is empty, so its first line draws nothing and the
    // block's line lands on rows 8-15, columns 0-7.
    for (int y = 8; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            expected.Set(x, y);
        }
    }
    EXPECT_EQ(FileText(image), expected.Pbm());
}

// The virtual module powers up with its display off: a picture of it before init shows nothing, and says
// why.
TEST_F(LcdctlTest, AnImageOfADisplayNeverSwitchedOnSaysTheDisplayIsOff) {
    const std::string image = scratch.Path("out.pbm");
    // No init on this line, so the virtual module's display is still off: the run succeeds, warns
    // once and writes an all-white picture.
    const auto off = Run({"--port", "none", "--image", image, "text", "Hello"});
    EXPECT_EQ(off.status, 0);
    EXPECT_EQ(off.err,
              "lcdctl: warning: the display is off: `init` switches it on (" + image + " shows nothing)\n");
    EXPECT_EQ(FileText(image), Picture().Pbm());
    // With init first, the same text run gives no warning.
    const auto on = Run({"--port", "none", "--image", image, "init", "+", "text", "Hello"});
    EXPECT_EQ(on.status, 0);
    EXPECT_EQ(on.err, "");
}

TEST_F(LcdctlTest, AnImageInAMissingFolderFailsAndLeavesNothing) {
    // The folder "nowhere" does not exist in the scratch folder, so saving fails.
    const std::string image = scratch.Path("nowhere/out.png");
    const auto result = Run({"--port", "none", "--image", image, "clear"});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, StartsWith("lcdctl: "));
    EXPECT_THAT(result.err, HasSubstr(image));
    // Exactly one line of standard error, and nothing is left in the scratch folder, not even a
    // partial file.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
    EXPECT_THAT(FilesIn(scratch.Root()), ::testing::IsEmpty());
}

// A link is written through, not replaced: "ln -s picture.pbm out.pbm" and a save to out.pbm leaves
// the link and puts the picture in picture.pbm.
TEST_F(LcdctlTest, AnImageThroughALinkGoesToTheLinkedFile) {
    // The target is relative, so it resolves next to the link, in the scratch folder, where
    // picture.pbm does not yet exist.
    std::filesystem::create_symlink("picture.pbm", scratch.Path("out.pbm"));
    const auto result = Run({"--port", "none", "--image", scratch.Path("out.pbm"), "init", "+", "clear"});
    EXPECT_EQ(result.status, 0) << result.err;
    // The link itself is still a link after the save.
    EXPECT_TRUE(std::filesystem::is_symlink(scratch.Path("out.pbm")));
    EXPECT_EQ(FileText(scratch.Path("picture.pbm")), Picture().Pbm());
}

TEST_F(LcdctlTest, FaultsListsEveryFaultAndWritesNothing) {
    const auto result = Run({"faults"});
    EXPECT_EQ(result.status, 0);
    // 52 newlines: the list runs to 52 lines, the first of them d0-low.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 52);
    EXPECT_THAT(result.out,
                StartsWith("d0-low         data line 0 (pin 2 of the port, DB0 of the module) is open or "
                           "shorted to ground\n"));
    EXPECT_EQ(result.err, "");
    EXPECT_THAT(FilesIn(scratch.Root()), ::testing::IsEmpty());
}

TEST_F(LcdctlTest, HelpShowsTheUsage) {
    const auto result = Run({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_THAT(result.out, StartsWith("Usage: lcdctl [OPTIONS] COMMAND [ARGS] [+ COMMAND [ARGS]]...\n"));
    EXPECT_EQ(result.err, "");
}

// Each command's own help, on standard output with exit status 0, the way a person asks for it.
TEST_F(LcdctlTest, EachCommandGivesItsOwnHelp) {
    // Each row: the arguments and how standard output must begin; "help convert", "convert --help"
    // and "play -h" are three ways to ask. Rows whose expected text ends in "\n" pin the whole
    // first line.
    const std::vector<std::pair<std::vector<std::string>, std::string>> rows{
        {{"help", "convert"}, "Usage: lcdctl convert FILE... OUT"},
        {{"convert", "--help"}, "Usage: lcdctl convert FILE... OUT"},
        {{"bmp", "--help"}, "Usage: lcdctl bmp FILE\n"},
        {{"replay", "--help"}, "Usage: lcdctl replay CAPTURE"},
        {{"play", "-h"}, "Usage: lcdctl play FILE"},
        {{"faults", "--help"}, "Usage: lcdctl faults\n"},
    };
    for (const auto& [arguments, start] : rows) {
        const auto result = Run(arguments);
        EXPECT_EQ(result.status, 0) << arguments.front();
        EXPECT_THAT(result.out, StartsWith(start)) << arguments.front();
        EXPECT_EQ(result.err, "") << arguments.front();
    }
}

// The last value the trace gives the E pin.
char LastEnable(const std::string& vcd) {
    std::smatch declared;
    // The VCD names each wire with a short identifier in its $var line; the one declared for E is
    // captured, and a trace without it throws.
    if (!std::regex_search(vcd, declared, std::regex(R"(\$var wire 1 (\S+) E \$end)"))) {
        throw std::runtime_error("the trace declares no E");
    }
    const std::string id = declared[1];
    char last = '?';
    std::istringstream lines(vcd);
    for (std::string line; std::getline(lines, line);) {
        // A one-bit value change is a line of '0' or '1' followed by the identifier; the length
        // check keeps the identifier from matching a longer one that starts with it. The last such
        // line wins; '?' means E never changed.
        if (line.size() == 1 + id.size() && (line[0] == '0' || line[0] == '1') && line.substr(1) == id) {
            last = line[0];
        }
    }
    return last;
}

// Reads the terminal until `wanted` shows or a generous limit passes; returns all it read.
std::string ReadUntil(int terminal, const std::string& wanted) {
    std::string seen;
    char buffer[256];
    // Up to 600 polls of 100 ms, about a minute, ending as soon as `wanted` is in what was read; a
    // poll that times out just counts as one wait.
    for (int waits = 0; waits < 600 && seen.find(wanted) == std::string::npos; ++waits) {
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) {
            continue;
        }
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        // A read giving 0 or an error means the terminal's other side is gone, so the loop returns
        // what it has.
        if (got <= 0) {
            break;  // the other end closed
        }
        seen.append(buffer, static_cast<std::size_t>(got));
    }
    return seen;
}

// SIGHUP comes when the terminal lcdctl runs in is closed: it stops as Ctrl-C and SIGTERM do.
TEST_F(LcdctlTest, ASignalStopsTheTestWithELowShowsProgressOnATerminalAndSavesTheFiles) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // A fresh pseudoterminal for each signal; O_NOCTTY keeps it from becoming the test's own
        // controlling terminal, and grantpt and unlockpt must succeed before its other end can be
        // opened by the name ptsname gives.
        const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
        ASSERT_EQ(::grantpt(terminal), 0);
        ASSERT_EQ(::unlockpt(terminal), 0);
        const std::string terminalPath = ::ptsname(terminal);
        const std::string trace = scratch.Path("bus.vcd");
        const std::string image = scratch.Path("out.pbm");
        // Files from the previous signal's round are removed, so each round checks what its own
        // run wrote; an empty "in" serves as standard input.
        std::filesystem::remove(trace);
        std::filesystem::remove(image);
        std::ofstream(scratch.Path("in")).flush();
        // Standard error goes to the terminal's other end, so lcdctl writes to a terminal and
        // shows progress; standard output goes to the file "out".
        const pid_t pid = Spawn({LcdctlPath, "--port", "none", "--trace", trace, "--image", image, "init",
                                 "+", "test", "--pause-ms", "50"},
                                scratch.Path("in"), scratch.Path("out"), terminalPath);
        // The signal is sent only once progress shows, so it lands while the test is running
        // rather than before it begins.
        const std::string progress = ReadUntil(terminal, "Test: page 1 of 8, step");
        ::kill(pid, signal);
        // The terminal turns each "\n" into "\r\n" on output, so the stop message ends that way
        // here.
        const std::string rest = ReadUntil(terminal, "stopped\r\n");
        const int status = WaitFor(pid);
        ::close(terminal);
        EXPECT_THAT(progress, HasSubstr("Test: page 1 of 8, step")) << signal;
        EXPECT_THAT(rest, HasSubstr("lcdctl: Test stopped")) << signal;
        // 128 plus the signal number, for each of the three signals.
        EXPECT_EQ(status, 128 + signal);
        // E ends low in the trace, and the image is saved at full size though the test never
        // finished.
        EXPECT_EQ(LastEnable(FileText(trace)), '0') << signal;
        EXPECT_EQ(FileText(image).size(), Picture().Pbm().size()) << signal;
    }
}

// Standard output that cannot be written is an error of that output, said on standard error: neither a
// death by SIGPIPE nor a silent success. The run itself goes on and its files are written.
TEST_F(LcdctlTest, AClosedStandardOutputIsAnErrorOfThatOutputAndTheRunStillSavesItsFiles) {
    int ends[2];
    // The read end is closed at once, so the pipe has no reader and any write to it fails with a
    // broken pipe; the parent later closes its write end too, the child keeping its own from the
    // dup2.
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    const std::string image = scratch.Path("out.pbm");
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Standard input is /dev/null, standard output the pipe's write end, standard error a file the
    // test reads afterwards.
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, ends[1], STDOUT_FILENO);
    const std::string errPath = scratch.Path("err");
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const std::vector<std::string> command{LcdctlPath, "--port",       "none",      "--image",
                                           image,      "wiring-check", "--step-ms", "0"};
    // posix_spawn wants a null-terminated array of char*; the strings in command live until the
    // spawn returns, so their c_str pointers stay valid.
    std::vector<char*> argv;
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // environ passes the test's own environment on unchanged.
    ASSERT_EQ(posix_spawn(&pid, LcdctlPath.c_str(), &files, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);
    ::close(ends[1]);
    // Status 1 with the broken pipe named, and the image still written at full size.
    EXPECT_EQ(WaitFor(pid), 1);
    EXPECT_EQ(FileText(errPath), "lcdctl: could not write to standard output: Broken pipe\n");
    EXPECT_EQ(FileText(image).size(), Picture().Pbm().size());
}

TEST_F(LcdctlTest, AFullStandardOutputSaysWhyAndFails) {
    // Three runs that write to standard output: the fault list, the usage and wiring-check. Writes
    // to /dev/full fail with "No space left on device".
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"faults"}, std::vector<std::string>{"--help"},
          std::vector<std::string>{"--port", "none", "wiring-check", "--step-ms", "0"}}) {
        std::vector<std::string> command{LcdctlPath};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const int status = WaitFor(Spawn(command, "/dev/null", "/dev/full", scratch.Path("err")));
        EXPECT_EQ(status, 1) << arguments.back();
        EXPECT_EQ(FileText(scratch.Path("err")),
                  "lcdctl: could not write to standard output: No space left on device\n")
            << arguments.back();
    }
}

TEST_F(LcdctlTest, NoProgressWhenStandardErrorIsAFile) {
    // Run's standard error is not a terminal, so the test's progress never appears and err stays
    // empty.
    const auto result = Run({"--port", "none", "test", "--pause-ms", "0"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
}

// Frame k: a 4-pixel bar at x = 8k of a 32 x 16 GIF, which the display shows as columns 32k to 32k + 15.
QByteArray ThreeBars() {
    // bar(k) lights x 8k to 8k + 3 of the 32 x 16 frame; the frame times 5, 0 and 30 are GIF
    // hundredths of a second. Scaled by 4 to 128 x 64, each 4-pixel bar becomes 16 columns.
    const auto bar = [](int k) { return [k](int x, int) { return x >= 8 * k && x < 8 * k + 4; }; };
    return TwoColourAnimatedGif(32, 16, {{bar(0), 5}, {bar(1), 0}, {bar(2), 30}});
}

TEST_F(LcdctlTest, APlayEndsOnItsLastFrameAndSaysWhatItDid) {
    const std::string gif = scratch.Write("bars.gif", Bytes(ThreeBars()));
    const std::string image = scratch.Path("out.pbm");
    // --delay 0 and --fps 100 ask for frames faster than the run may manage, so some may be
    // dropped.
    const auto result =
        Run({"--port", "none", "--delay", "0", "--image", image, "init", "+", "play", gif, "--fps", "100"});
    EXPECT_EQ(result.status, 0) << result.err;
    // At Delay 0 the writes may well come faster than the controller's limits: that verdict, one line, is
    // all that standard error may hold.
    if (!result.err.empty()) {
        EXPECT_THAT(result.err, StartsWith("lcdctl: warning: "));
        EXPECT_THAT(result.err, ::testing::EndsWith("; raise the Delay.\n"));
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    // However busy the machine, three frames were made, and the last one is never dropped.
    std::smatch figures;
    // The figures line must match in full; (\d) catches the sent and dropped counts, each a single
    // digit.
    ASSERT_TRUE(
        std::regex_match(result.out, figures,
                         std::regex(R"(play: (\d) frames? sent, (\d) dropped, [0-9.]+ port writes a frame, )"
                                    R"([0-9.]+ frames a second; sending took [0-9.]+ ms a frame, [0-9.]+ % )"
                                    R"(of the play\n)")))
        << result.out;
    // Sent and dropped add up to the three frames.
    EXPECT_EQ(std::stoi(figures[1]) + std::stoi(figures[2]), 3);
    Picture lastFrame;
    // The last frame's bar: columns 64-79 (32 * 2 to 32 * 2 + 15), every row.
    for (int x = 64; x < 80; ++x) {
        for (int y = 0; y < 64; ++y) {
            lastFrame.Set(x, y);
        }
    }
    EXPECT_EQ(FileText(image), lastFrame.Pbm());
}

// ThreeBars' frame k (from 0) as the display shows it: columns 32k to 32k + 15 lit, every row.
Picture BarOfFrame(int k) {
    Picture picture;
    for (int x = 32 * k; x < 32 * k + 16; ++x) {
        for (int y = 0; y < 64; ++y) {
            picture.Set(x, y);
        }
    }
    return picture;
}

// Into a C array a moving picture goes whole, with its frames' times (50 ms; 0, which shows as 100 ms;
// 300 ms); into a picture file, its first frame, and a line says so.
TEST_F(LcdctlTest, ConvertKeepsEveryFrameInACArrayAndTheFirstInAPicture) {
    const std::string gif = scratch.Write("bars.gif", Bytes(ThreeBars()));
    // The array is named after the output file, walk.h giving walk, with 3 frames of 1024 bytes
    // (128 x 64 at one bit each).
    const auto header = Run({"convert", gif, scratch.Path("walk.h")});
    ASSERT_EQ(header.status, 0) << header.err;
    EXPECT_EQ(header.err, "");
    const std::string text = FileText(scratch.Path("walk.h"));
    EXPECT_THAT(text, HasSubstr("const uint8_t walk[3][1024] = {"));
    EXPECT_THAT(text, HasSubstr("const uint32_t walk_ms[3] = {\n    50, 100, 300,\n};"));
    const std::string first = scratch.Path("first.pbm");
    // Into a PBM only the first frame goes; status stays 0 and one line on standard error says
    // which frame and how to pick another.
    const auto picture = Run({"convert", gif, first});
    ASSERT_EQ(picture.status, 0) << picture.err;
    EXPECT_EQ(picture.err,
              "lcdctl: '" + gif + "' has 3 frames; " + first + " holds frame 1 (--frame N takes another)\n");
    EXPECT_EQ(FileText(first), BarOfFrame(0).Pbm());
}

struct FrameCase {
    const char* name;
    // As given to --frame, counted from 1; barShown counts from 0, so frame "2" shows bar 1.
    std::string frame;
    const char* output;
    int status;
    int barShown;  // the frame the output shows, from 0; -1: no output
};

// gtest prints a failing parameter with PrintTo; this one gives just the row's name.
void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

class ConvertFrameTest : public LcdctlTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(ConvertFrameTest, WritesTheFrameAskedForOrNothingWhenThePictureHasNone) {
    const FrameCase& c = GetParam();
    const std::string gif = scratch.Write("bars.gif", Bytes(ThreeBars()));
    const std::string output = scratch.Path(c.output);
    const auto result = Run({"convert", gif, output, "--frame", c.frame});
    EXPECT_EQ(result.status, c.status);
    // BeyondTheLast asks for frame 4 of 3: exit 1, the frame count said, and the file never
    // created.
    if (c.barShown < 0) {
        EXPECT_EQ(result.err, "lcdctl: convert --frame " + c.frame + ": '" + gif + "' has 3 frames\n");
        EXPECT_FALSE(std::filesystem::exists(output));
        return;
    }
    // Otherwise the frame picked is said on standard error, even when it is the one asked for.
    EXPECT_EQ(result.err, "lcdctl: '" + gif + "' has 3 frames; " + output + " holds frame " + c.frame + "\n");
    // A .pbm is compared pixel for pixel; a .h holds a single-frame array instead of the
    // three-frame one.
    if (std::string(c.output).ends_with(".pbm")) {
        EXPECT_EQ(FileText(output), BarOfFrame(c.barShown).Pbm());
    } else {
        // One frame makes a still picture's array.
        EXPECT_THAT(FileText(output), HasSubstr("static const uint8_t bars[1024] = {"));
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, ConvertFrameTest,
                         ::testing::Values(FrameCase{"Second", "2", "second.pbm", 0, 1},
                                           FrameCase{"Last", "3", "last.pbm", 0, 2},
                                           FrameCase{"OneFrameInACArray", "2", "bars.h", 0, 1},
                                           FrameCase{"BeyondTheLast", "4", "none.pbm", 1, -1}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(LcdctlTest, AStillPictureHasOnlyItsFirstFrame) {
    const std::string bmp = scratch.Write("dots.bmp", ThreeDotsBitmap());
    // A still bitmap has one frame, so --frame 2 fails with status 1 and only the input is left in
    // the folder.
    const auto result = Run({"convert", bmp, scratch.Path("dots.pbm"), "--frame", "2"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "lcdctl: convert --frame 2: '" + bmp + "' has 1 frame\n");
    EXPECT_EQ(FilesIn(scratch.Root()), std::vector<std::string>{"dots.bmp"});
    // --frame 1 is accepted and, with nothing to say, standard error stays empty.
    const auto first = Run({"convert", bmp, scratch.Path("dots.pbm"), "--frame", "1"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "") << "a still picture is no moving one";
}

// One frame of a moving picture on a canvas of its own is written at that size: ThreeBars at 32 x 16 is 1:1,
// its second frame lit at columns 8-11.
TEST_F(LcdctlTest, OneFrameOnACanvasIsWrittenAtTheCanvassSize) {
    const std::string gif = scratch.Write("bars.gif", Bytes(ThreeBars()));
    const std::string text = scratch.Path("second.txt");
    // With --size 32x16 there is no scaling: frame 2 is bar(1), x 8-11, so each of the 16 rows is
    // 8 dots, 4 '#' and 20 dots.
    const auto result = Run({"convert", gif, text, "--frame", "2", "--size", "32x16"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::string expected;
    for (int row = 0; row < 16; ++row) {
        expected += "........####....................\n";
    }
    EXPECT_EQ(FileText(text), expected);
}

// In a batch each input goes as it would alone: a moving picture whole, or the frame --frame asks for, said
// on standard error as for one input.
TEST_F(LcdctlTest, ABatchKeepsEachInputAsItWouldAlone) {
    const std::string gif = scratch.Write("bars.gif", Bytes(ThreeBars()));
    const std::string bmp = scratch.Write("dots.bmp", ThreeDotsBitmap());
    const std::string header = scratch.Path("all.h");
    // Without --frame the GIF keeps all 3 frames and their times, and the still bitmap a single
    // array, each named after its file.
    const auto whole = Run({"convert", gif, bmp, header});
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.err, "");
    const std::string text = FileText(header);
    EXPECT_THAT(text, HasSubstr("#ifndef ALL_H\n"));
    EXPECT_THAT(text, HasSubstr("static const uint8_t bars[3][1024] = {"));
    EXPECT_THAT(text, HasSubstr("static const uint32_t bars_ms[3] = {\n    50, 100, 300,\n};"));
    EXPECT_THAT(text, HasSubstr("static const uint8_t dots[1024] = {"));

    std::filesystem::create_directories(scratch.Path("more"));
    const std::string again = scratch.Write("more/bars.gif", Bytes(ThreeBars()));
    // Two inputs both named bars.gif, with --frame 2 and --name walk: each array takes the walk_
    // prefix, and the second of the same name gets _2. Each input's frame is reported on a line of
    // its own.
    const auto second = Run({"convert", gif, again, header, "--frame", "2", "--name", "walk"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.err, "lcdctl: '" + gif + "' has 3 frames; " + header + " holds frame 2\nlcdctl: '" +
                              again + "' has 3 frames; " + header + " holds frame 2\n");
    EXPECT_THAT(FileText(header), HasSubstr("static const uint8_t walk_bars[1024] = {"));
    EXPECT_THAT(FileText(header), HasSubstr("static const uint8_t walk_bars_2[1024] = {"));
}

TEST_F(LcdctlTest, APictureThatCannotBePlayedIsRefusedBeforeAnythingIsWritten) {
    // chopped(100) drops the GIF's last 100 bytes; play refuses it before the trace is created.
    const std::string cut = scratch.Write("cut.gif", Bytes(ThreeBars().chopped(100)));
    const auto result = Run({"--port", "none", "--trace", "bus.vcd", "init", "+", "play", cut});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "lcdctl: '" + cut + "' ends before its last frame does: the file is cut short\n");
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("bus.vcd")));
}

// Two frames whose second one's image data is no zlib stream, though its chunks' CRCs are right: the file
// is whole, and only decoding that frame finds the damage.
TEST_F(LcdctlTest, APictureDamagedInALaterFrameIsRefusedBeforeAnythingIsWrittenInOneLine) {
    // Two 4 x 2 frames, each the other's inverse.
    std::vector<PngChunk> chunks =
        ApngChunks({4, 2}, {{Cells({"BWBW", "WBWB"}), {0, 0}}, {Cells({"WBWB", "BWBW"}), {0, 0}}});
    // The test relies on the second frame's data being the sixth chunk ApngChunks gives.
    ASSERT_EQ(chunks[5].type, "fdAT");
    // An fdAT's first 4 bytes are its sequence number, so bytes 4-7 are the start of its
    // compressed data, overwritten here.
    chunks[5].data.replace(4, 4, QByteArray(4, '\xFF'));
    const std::string damaged = scratch.Write("damaged.png", Bytes(PngFile(chunks)));
    // The run fails on frame 2 without creating the trace or the image: the whole file is checked
    // before anything is sent.
    const auto result =
        Run({"--port", "none", "--trace", "bus.vcd", "--image", "out.pbm", "init", "+", "play", damaged});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, StartsWith("lcdctl: '" + damaged + "' frame 2 could not be decoded"));
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("bus.vcd")));
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("out.pbm")));
}

TEST_F(LcdctlTest, ASignalStopsAPlayWithELowAndItsFiguresOnStandardOutput) {
    const std::string gif = scratch.Write("bars.gif", Bytes(ThreeBars()));
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    std::ofstream(scratch.Path("in")).flush();
    // The play is given --loop 0 and is ended by the signal below.
    const pid_t pid =
        Spawn({LcdctlPath, "--port", "none", "--trace", scratch.Path("bus.vcd"), "play", gif, "--loop", "0"},
              scratch.Path("in"), scratch.Path("out"), ::ptsname(terminal));
    // The progress line, which shows once a frame has gone out, is the event the signal waits for.
    const std::string progress = ReadUntil(terminal, "Play: frames sent ");
    ::kill(pid, SIGTERM);
    const std::string rest = ReadUntil(terminal, "stopped\r\n");
    const int status = WaitFor(pid);
    ::close(terminal);
    EXPECT_THAT(progress, HasSubstr("Play: frames sent "));
    EXPECT_THAT(rest, HasSubstr("lcdctl: Play stopped"));
    EXPECT_EQ(status, 128 + SIGTERM);
    EXPECT_EQ(LastEnable(FileText(scratch.Path("bus.vcd"))), '0');
    // Standard output, in the file "out", still gets the play's figures after the stop.
    EXPECT_THAT(FileText(scratch.Path("out")), StartsWith("play: "));
}

// --- replay --------------------------------------------------------------------------------------------

// Each line, in order, as one write cycle of three samples: the lines set, E high, E low (the latch).
std::vector<std::uint16_t> Cycles(const std::vector<std::uint16_t>& lines) {
    // Three samples per line: 5 lines make 15 samples. E is set only in the middle one, so it
    // rises and falls once per line.
    std::vector<std::uint16_t> samples;
    for (const std::uint16_t line : lines) {
        samples.insert(samples.end(), {line, static_cast<std::uint16_t>(line | SampleE), line});
    }
    return samples;
}

// Both chip selects set, for instructions both halves take.
constexpr std::uint16_t BothHalves = SampleCS1 | SampleCS2;

// Display on, page 0 and Y 0 to both halves, then 0xFF to the left half and 0x81 to the right one.
const std::vector<std::uint16_t> TwoBytes = {0x3F | BothHalves, 0xB8 | BothHalves, 0x40 | BothHalves,
                                             0xFF | SampleDI | SampleCS1, 0x81 | SampleDI | SampleCS2};

// What they show, worked out by hand: column 0 lit over rows 0-7, column 64 at rows 0 and 7.
Picture TwoBytesPicture() {
    // 0xFF at page 0, column 0 lights rows 0-7; 0x81 is bits 0 and 7, so column 64, the first of
    // the right half, lights rows 0 and 7.
    Picture picture;
    for (int y = 0; y < 8; ++y) {
        picture.Set(0, y);
    }
    return picture.Set(64, 0).Set(64, 7);
}

class ReplayProgramTest : public LcdctlTest {
  protected:
    // Writes a sigrok session of the given rate and lines to the scratch folder and returns its
    // path; the name defaults to capture.sr.
    std::string Session(const std::string& rate, const std::vector<std::uint16_t>& lines,
                        const std::string& name = "capture.sr") {
        const std::string text = SigrokSession(rate, Cycles(lines));
        return scratch.Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
};

// At 1 MHz each phase of a cycle lasts 1 us: every limit is met. Fifteen samples, in which everything
// but the first cycle's lines changes: 14 changes.
TEST_F(ReplayProgramTest, ASessionGivesItsSummaryItsPictureAndItsTrace) {
    // The summary is checked word for word: 5 cycles make 15 samples, 15 µs at 1 MHz.
    const std::string capture = Session("1 MHz", TwoBytes);
    const auto result =
        Run({"replay", capture, "--image", scratch.Path("out.pbm"), "--trace", scratch.Path("bus.vcd")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              "Capture: sigrok session, 15 samples at 1 MHz (15 µs), 14 changes of the module's signals\n"
              "Channels: D0=D0, D1=D1, D2=D2, D3=D3, D4=D4, D5=D5, D6=D6, D7=D7, E=E, DI=DI, CS1=CS1, "
              "CS2=CS2; chip selects active high\n"
              "Latched: 1 display on/off, 1 set page, 1 set Y, 0 start line, 0 unknown instructions, 2 data "
              "bytes\n"
              "Timing: every write cycle kept to the controller's minimum times\n");
    EXPECT_EQ(FileText(scratch.Path("out.pbm")), TwoBytesPicture().Pbm());
    EXPECT_THAT(FileText(scratch.Path("bus.vcd")), StartsWith("$version KS0108 module bus recorder $end\n"));
}

TEST_F(ReplayProgramTest, ChannelsNamedOtherwiseAndActiveLowSelectsGiveTheSamePicture) {
    std::vector<std::uint16_t> inverted;
    // XOR with BothHalves flips both selects, which --cs active-low reads back as the same halves.
    for (const std::uint16_t line : TwoBytes) {
        inverted.push_back(static_cast<std::uint16_t>(line ^ BothHalves));
    }
    const std::string text =
        SigrokSession("1 MHz", Cycles(inverted),
                      {"LA0", "LA1", "LA2", "LA3", "LA4", "LA5", "LA6", "LA7", "LA8", "LA9", "CS1B", "CS2B"});
    const std::string capture =
        scratch.Write("analyser.sr", std::vector<std::uint8_t>(text.begin(), text.end()));
    // RS names the line reported as DI, so the summary shows DI=LA9.
    const auto result =
        Run({"replay", capture, "--cs", "active-low", "--channels",
             "D0=LA0,D1=LA1,D2=LA2,D3=LA3,D4=LA4,D5=LA5,D6=LA6,D7=LA7,E=LA8,RS=LA9,CS1=CS1B,CS2=CS2B",
             "--image", scratch.Path("out.pbm")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr("E=LA8, DI=LA9, CS1=CS1B, CS2=CS2B; chip selects active low\n"));
    EXPECT_EQ(FileText(scratch.Path("out.pbm")), TwoBytesPicture().Pbm());
}

// Swapped selects between the capture and the module: each byte reaches the other half.
TEST_F(ReplayProgramTest, AMiswiredModuleShowsTheCaptureThroughItsFault) {
    // cs-swapped sends the left byte, 0xFF, to column 64 and the right one, 0x81, to column 0.
    const auto result = Run({"replay", Session("1 MHz", TwoBytes), "--wiring-fault", "cs-swapped", "--image",
                             scratch.Path("out.pbm")});
    ASSERT_EQ(result.status, 0) << result.err;
    Picture swapped;
    for (int y = 0; y < 8; ++y) {
        swapped.Set(64, y);
    }
    EXPECT_EQ(FileText(scratch.Path("out.pbm")), swapped.Set(0, 0).Set(0, 7).Pbm());
}

// One --strict run: the capture's rate and lines, the exit status and standard error it must give.
struct StrictCase {
    const char* name;
    std::string rate;
    std::vector<std::uint16_t> lines;
    int status;
    std::string error;
};

class StrictReplayTest : public ReplayProgramTest, public ::testing::WithParamInterface<StrictCase> {};

TEST_P(StrictReplayTest, FailsWithFourWhenALimitBrokeOrAnUnknownInstructionCame) {
    const StrictCase& c = GetParam();
    // The summary still comes first on standard output whatever --strict decides.
    const auto result = Run({"replay", Session(c.rate, c.lines), "--strict"});
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.error);
    EXPECT_THAT(result.out, StartsWith("Capture: sigrok session, 15 samples"));
}

INSTANTIATE_TEST_SUITE_P(
    Captures, StrictReplayTest,
    ::testing::Values(
        StrictCase{"Clean", "1 MHz", TwoBytes, 0, ""},
        // 0x12 is no instruction; sent in place of set Y.
        StrictCase{"UnknownInstruction",
                   "1 MHz",
                   {0x3F | BothHalves, 0xB8 | BothHalves, 0x12 | SampleCS1, 0xFF | SampleDI | SampleCS1,
                    0x81 | SampleDI | SampleCS2},
                   4,
                   "lcdctl: --strict: 1 unknown instruction latched\n"},
        // At 10 MHz a sample is 100 ns: E stays high 100 ns (5 times) and low 200 ns between cycles (4
        // times), a cycle lasts 300 ns (4 times), and the two cycles that change D/I or the selects raise E
        // 100 ns after them; the data lines change 200 ns before E falls, just long enough.
        StrictCase{"TooFast", "10 MHz", TwoBytes, 4,
                   "lcdctl: --strict: E high too short 5 times; E low too short 4 times; E cycle too short 4 "
                   "times; D/I and select setup before E rose too short 2 times\n"},
        StrictCase{"NoSampleRate", "", TwoBytes, 4,
                   "lcdctl: --strict: the timing was not checked, as the capture gives no sample rate\n"}),
    [](const auto& row) { return std::string(row.param.name); });

// Each HoldCapture names a capture file in HoldCaptureFolder, its format, the timing lines
// expected and the strict failure, if any.
class HoldCaptureProgramTest : public LcdctlTest, public ::testing::WithParamInterface<HoldCapture> {};

TEST_P(HoldCaptureProgramTest, LatchesTheSameWritesAtEveryRateAndFailsStrictOnlyOnABrokenHold) {
    const HoldCapture& c = GetParam();
    std::vector<std::string> arguments{"replay", HoldCaptureFolder + "/" + c.file, "--strict", "--image",
                                       scratch.Path("out.pbm")};
    // An empty format leaves --format off the command line.
    if (!std::string(c.format).empty()) {
        arguments.insert(arguments.end(), {"--format", c.format});
    }
    const auto result = Run(arguments);
    // Status 4 and one line exactly when the row names a strict failure; otherwise 0 and nothing
    // said.
    EXPECT_EQ(result.status, c.strictFailure.empty() ? 0 : 4);
    EXPECT_EQ(result.err, c.strictFailure.empty() ? "" : "lcdctl: " + c.strictFailure + "\n");
    EXPECT_THAT(result.out,
                HasSubstr("Latched: 0 display on/off, 1 set page, 1 set Y, 0 start line, 0 unknown "
                          "instructions, 1 data byte\n"));
    std::string timing;
    // The row's timing lines, each with its newline, must be the end of standard output.
    for (const std::string& line : c.timing) {
        timing += line + "\n";
    }
    EXPECT_THAT(result.out, ::testing::EndsWith(timing));
    Picture picture;
    // At every rate the one data byte shows as column 0 lit over rows 0-7.
    for (int y = 0; y < 8; ++y) {
        picture.Set(0, y);
    }
    EXPECT_EQ(FileText(scratch.Path("out.pbm")), picture.Pbm());
}

INSTANTIATE_TEST_SUITE_P(Rates, HoldCaptureProgramTest, ::testing::ValuesIn(HoldCaptures),
                         [](const auto& row) { return std::string(row.param.name); });

struct BadCapture {
    const char* name;
    // Writes the capture into the folder and returns its path.
    std::function<std::string(const ScratchDirectory&)> make;
    std::string message;  // after "lcdctl: PATH: "; "..." at its end: the line goes on
};

class BadCaptureProgramTest : public LcdctlTest, public ::testing::WithParamInterface<BadCapture> {};

TEST_P(BadCaptureProgramTest, GivesOneLineAndExitsOneWithNoImageNorTrace) {
    const std::string capture = GetParam().make(scratch);
    const auto result =
        Run({"replay", capture, "--image", scratch.Path("out.png"), "--trace", scratch.Path("bus.vcd")});
    EXPECT_EQ(result.status, 1);
    std::string expected = "lcdctl: " + capture + ": " + GetParam().message;
    // A trailing "..." means only the start is checked: the dots are cut and the rest compared as
    // a prefix.
    if (expected.ends_with("...")) {
        expected.resize(expected.size() - 3);
        EXPECT_THAT(result.err, StartsWith(expected));
    } else {
        EXPECT_EQ(result.err, expected + "\n");
    }
    // Prefix or not, the message is exactly one line.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.out, "");
    std::vector<std::string> left = FilesIn(scratch.Root());
    // The capture itself is the one file allowed to remain.
    std::erase(left, std::filesystem::path(capture).filename().string());
    EXPECT_THAT(left, ::testing::IsEmpty()) << "no image, no trace";
}

// Writes text as bytes to the named file in the scratch folder and returns its path.
std::string SaveText(const ScratchDirectory& scratch, const std::string& name, const std::string& text) {
    return scratch.Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Captures, BadCaptureProgramTest,
    ::testing::Values(
        BadCapture{"Empty", [](const ScratchDirectory& s) { return SaveText(s, "capture.sr", ""); },
                   "is empty"},
        BadCapture{
            "SessionCutShort",
            [](const ScratchDirectory& s) {
                const std::string whole = SigrokSession("1 MHz", Cycles(TwoBytes));
                // Only the first half of a whole session file.
                return SaveText(s, "capture.sr", whole.substr(0, whole.size() / 2));
            },
            "is a zip archive but no sigrok session libsigrok can load (cut short, damaged, or another "
            "kind of archive)..."},
        BadCapture{"VcdCutShortBeforeItsSamples",
                   [](const ScratchDirectory& s) {
                       // The VCD declares one wire and stops mid-declaration, before any sample.
                       return SaveText(s, "capture.vcd",
                                       "$timescale 1 ns $end\n$scope module lcd $end\n$var wire 1 c D0 $end\n"
                                       "$var wi");
                   },
                   "holds no logic samples"},
        BadCapture{
            "NotACapture",
            [](const ScratchDirectory& s) { return SaveText(s, "notes.txt", "Shopping: eggs, flour\n"); },
            "is no capture libsigrok knows by its content: neither a sigrok session nor a format such "
            "as VCD (name the format of a csv or binary capture)"},
        BadCapture{
            "MissingChannel",
            [](const ScratchDirectory& s) {
                // The last channel is named CSB, so nothing carries CS2 by name.
                return SaveText(
                    s, "capture.sr",
                    SigrokSession("1 MHz", Cycles(TwoBytes),
                                  {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "E", "DI", "CS1", "CSB"}));
            },
            "no channel carries CS2: none is named 'CS2' (its channels: D0, D1, D2, D3, D4, D5, D6, D7, "
            "E, DI, CS1, CSB); map one with CS2=NAME"},
        BadCapture{"NoEdges",
                   [](const ScratchDirectory& s) {
                       // 15 identical samples with CS1 alone set: no channel ever changes.
                       return SaveText(s, "capture.sr",
                                       SigrokSession("1 MHz", std::vector<std::uint16_t>(15, SampleCS1)));
                   },
                   "has no edges: none of the channels replayed changes in its 15 samples"},
        BadCapture{"Missing", [](const ScratchDirectory& s) { return s.Path("nowhere.sr"); },
                   "cannot be opened: No such file or directory"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ReplayProgramTest, AnOutputThatWouldOverwriteTheCaptureIsRefusedBeforeItIsRead) {
    const std::string capture = Session("1 MHz", TwoBytes);
    const std::string before = FileText(capture);
    // The trace would land on the capture; this is refused as a command-line error, status 2, and
    // the capture stays byte for byte the same.
    const auto result = Run({"replay", capture, "--trace", capture});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "lcdctl: --trace names the capture itself, '" + capture + "'; it would be overwritten\n");
    EXPECT_EQ(FileText(capture), before);
}

}  // namespace
}  // namespace lcd::testing
