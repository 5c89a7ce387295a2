// SPDX-License-Identifier: GPL-3.0-or-later
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "AdvancingSleep.h"
#include "InputPipe.h"
#include "NoPortSystemCalls.h"
#include "ScratchDirectory.h"
#include "SteppingCounter.h"
#include "capture/FewTransactions.h"
#include "cli/Run.h"
#include "commands/Commands.h"
#include "picture/AnimationFiles.h"
#include "picture/BitmapFiles.h"
#include "port/BridgeTransport.h"
#include "port/ParallelPort.h"
#include "session/Session.h"

namespace lcd::testing {
namespace {

using ::testing::HasSubstr;

// No port either way, and a count of every attempt to reach one.
class CountingNoPort : public NoPortSystemCalls {
  public:
    // The count goes up before the call is handed on, so the outcome is still the base class's
    // failure while the test learns that an open was tried.
    int Open(const std::string& path) override {
        ++attempts;
        return NoPortSystemCalls::Open(path);
    }
    // Each ioperm request counts as one attempt to reach the port directly, whether it enables
    // access or not.
    int Ioperm(unsigned long from, unsigned long count, bool enable) override {
        ++attempts;
        return NoPortSystemCalls::Ioperm(from, count, enable);
    }
    // Starts at zero for each object, and each test builds its own, so the count covers that
    // test's session only.
    int attempts = 0;
};

// Wraps a command list in a plan whose other fields keep their defaults, so a test sets only the
// fields it checks.
cli::Plan PlanOf(std::vector<CommandRequest> commands) {
    cli::Plan plan;
    plan.commands = std::move(commands);
    return plan;
}

// Names the no-transport row with an empty device; the tests below show that a run given this
// request tries no port and reports nothing.
const PortRequest NoPort{&NoTransportRow(), {}};

// The one-line failure of opening the port the request names.
std::string PortFailureOf(Session& session, const PortRequest& wanted = PortRequest()) {
    // A failure comes back only when the port did not open. PortFailureLine turns it into one
    // line, and an empty string stands for success.
    const std::optional<PortFailure> failure = session.OpenPort(wanted);
    return failure ? cli::PortFailureLine(*failure, wanted) : "";
}

TEST(PortFailureLine, AutoWithNoPortGivesEachWaysReasonAndTheWayOnOnOneShortLine) {
    CountingNoPort calls;
    Session session(calls);
    // The default request tries every way, so the line collects a reason from the device, from
    // direct I/O and from the bridge.
    const std::string error = PortFailureOf(session);
    EXPECT_FALSE(session.Port().ActiveHW());
    EXPECT_THAT(error, ::testing::StartsWith("could not open the parallel port. Parallel-port device: "));
    EXPECT_THAT(error, HasSubstr("no parallel-port driver loaded"));
    EXPECT_THAT(error, HasSubstr(" Direct I/O (ioperm): operation not permitted."));
    EXPECT_THAT(error, HasSubstr(" Arduino bridge: "));
    EXPECT_THAT(error, ::testing::EndsWith(" Without a port, --port none drives the virtual module alone."));
    // Each reason says what helps it; the advice for every way, the window's Show Details, is left out.
    EXPECT_THAT(error, ::testing::Not(HasSubstr("What can help")));
    EXPECT_LT(error.size(), 600u) << "three ways' reasons in a line a person reads whole";
    EXPECT_THAT(error, ::testing::Not(HasSubstr("\n")));
    EXPECT_EQ(calls.attempts, 1) << "direct I/O tried once";
}

TEST(PortFailureLine, SeveralPortsElsewhereAskForTheDeviceOnTheCommandLine) {
    // Each base address is decimal text: 53264 is 0xd010 and 53280 is 0xd020. Neither is 0x378, so
    // the run asks for a device instead of picking one.
    KnownParportsSystemCalls cards(
        std::map<std::string, std::string>{{"parport0", "53264\n"}, {"parport1", "53280\n"}});
    Session session(cards);
    const std::string error = PortFailureOf(session);
    EXPECT_FALSE(session.Port().ActiveHW());
    EXPECT_THAT(error, HasSubstr("(parport0 at 0xd010, parport1 at 0xd020) and none at 0x378"));
    EXPECT_THAT(error, HasSubstr("Name it with --port parport:/dev/parportN."));
    // No device was opened: with two candidates and none at the usual base, nothing is guessed.
    EXPECT_TRUE(cards.opened.empty());
}

TEST(RunPlan, SaysWhichPortAutoFoundElsewhereAndNothingForTheUsualOne) {
    struct Row {
        const char* base;
        const char* said;
    };
    // 53264 is 0xd010, an unusual base, so the run names it on standard error; 888 is 0x378, the
    // usual base, and the run says nothing.
    const Row rows[] = {
        {"53264\n", "lcdctl: using the port at 0xd010 through /dev/parport0\n"},
        {"888\t1912\n", ""},
    };
    for (const Row& row : rows) {
        KnownParportsSystemCalls card(std::map<std::string, std::string>{{"parport0", row.base}});
        Session session(card);
        std::ostringstream errors;
        std::ostringstream output;
        // Both rows run the Clear to the end: finding the port at another base is only a note, not
        // a failure.
        EXPECT_EQ(cli::RunPlan(PlanOf({ClearDisplayCommand{}}), session, errors, false, output).status,
                  cli::ExitDone);
        EXPECT_EQ(errors.str(), row.said);
    }
}

TEST(RunPlan, NoneTriesNoPortAndIsNoFailure) {
    CountingNoPort calls;
    Session session(calls);
    cli::Plan plan = PlanOf({ClearDisplayCommand{}});
    plan.port = NoPort;
    std::ostringstream errors;
    std::ostringstream output;
    EXPECT_EQ(cli::RunPlan(plan, session, errors, false, output).status, cli::ExitDone);
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(calls.attempts, 0);
}

// One row of the timing table: the Delay text, whether --strict is on, whether the image save is
// made to fail, and the exit status and standard-error text that are expected.
struct TimingCase {
    const char* name;
    const char* delay;
    bool strict;
    bool imageFails;  // --image names a file in a folder that does not exist
    int status;
    std::string errors;  // after the image's own error, when it fails
};

// Lets gtest show a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.name;
}

// The counter moves on 250 ns at each read: at Delay 0 each of a Clear's 1058 pulses of E (2 + 8 x (4 +
// 128) transactions) lasts 250 ns, from one write to the next; every other interval spans two writes or
// more, 500 ns and up. At Delay 1 the writes come 1250 ns apart.
const std::string ClearVerdict =
    "E high lasted 250 ns where 450 ns is the minimum (1058 times); raise the Delay.";

// At Delay 1 the writes are 1250 ns apart, above the 450 ns minimum, so there is no verdict. At
// Delay 0 the pulses last 250 ns, which gives a warning without --strict and ExitStrictFailed with
// it. In the last row the failed save keeps ExitFailed even though the strict verdict is printed
// as well.
const TimingCase TimingCases[] = {
    {"KeptSaysNothing", "1", false, false, cli::ExitDone, ""},
    {"KeptPassesStrict", "1", true, false, cli::ExitDone, ""},
    {"BrokenWarns", "0", false, false, cli::ExitDone, "lcdctl: warning: " + ClearVerdict + "\n"},
    {"BrokenFailsStrict", "0", true, false, cli::ExitStrictFailed,
     "lcdctl: --strict: " + ClearVerdict + "\n"},
    {"AFailedRunStaysFailed", "0", true, true, cli::ExitFailed, "lcdctl: --strict: " + ClearVerdict + "\n"},
};

class TimingVerdictRun : public ::testing::TestWithParam<TimingCase> {};

TEST_P(TimingVerdictRun, GoesToStandardErrorWhenALimitBrokeAndFailsStrict) {
    const TimingCase& c = GetParam();
    NoPortSystemCalls noPort;
    // Every read moves 250 ns, so the verdict's figures come from counted reads rather than the
    // clock and are exact.
    SteppingCounter counter(250);
    Session session(noPort, counter);
    ScratchDirectory scratch;
    cli::Plan plan = PlanOf({ClearDisplayCommand{}});
    plan.port = NoPort;
    plan.delayText = c.delay;
    plan.strict = c.strict;
    if (c.imageFails) {
        // The folder "missing" is never created, so the save fails after the commands have run,
        // and its message comes first on standard error.
        plan.imagePath = scratch.Path("missing/out.pbm");
    }
    std::ostringstream errors;
    std::ostringstream output;
    EXPECT_EQ(cli::RunPlan(plan, session, errors, false, output).status, c.status);
    std::string said = errors.str();
    if (c.imageFails) {
        // The position just past the first newline. The image's message is checked and cut off so
        // the rest can be compared exactly. With no newline, find gives npos and npos + 1 wraps to
        // 0, which leaves the first part empty and fails the check.
        const std::size_t imageError = said.find('\n') + 1;
        EXPECT_THAT(said.substr(0, imageError), HasSubstr("missing"));
        said.erase(0, imageError);
    }
    EXPECT_EQ(said, c.errors);
    // Timing verdicts go to standard error only, never to standard output.
    EXPECT_EQ(output.str(), "");
}

INSTANTIATE_TEST_SUITE_P(Delays, TimingVerdictRun, ::testing::ValuesIn(TimingCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(PortFailureLine, ParportOnlyNeverTriesDirectIo) {
    CountingNoPort calls;
    Session session(calls);
    // Only the parport way is tried, on /dev/parport3, a device this fake does not have.
    const std::string error = PortFailureOf(session, PortRequest{&ParportRow, "/dev/parport3"});
    EXPECT_THAT(error, HasSubstr("/dev/parport3 does not exist"));
    EXPECT_THAT(error, ::testing::Not(HasSubstr("Direct I/O (ioperm)")));
    EXPECT_EQ(calls.attempts, 1) << "the one open of the named device";
}

// Only the board was asked for: the line says so, not that a parallel port failed.
TEST(PortFailureLine, TheBridgeAskedForIsTheOneNamed) {
    CountingNoPort calls;
    Session session(calls);
    const std::string error = PortFailureOf(session, PortRequest{&BridgeRow, {}});
    // The line opens by naming the way that was asked for, so someone who asked for the board is
    // not told that a parallel port failed.
    EXPECT_THAT(error, ::testing::StartsWith("could not open the Arduino bridge. Arduino bridge: "));
    EXPECT_THAT(error, ::testing::Not(HasSubstr("parallel port")));
    EXPECT_EQ(calls.attempts, 0) << "no parallel port tried";
}

class RunTest : public ::testing::Test {
  protected:
    // As lcdctl's main does: prepare, then run.
    int Run(cli::Plan plan, const std::string& input = "") {
        const InputPipe in(input);
        // The text is turned into a descriptor, so reading standard input follows the same path as
        // a real one.
        return Run(std::move(plan), in.Fd());
    }
    int Run(cli::Plan plan, int input) {
        // A failed preparation returns at once: RunPlan never runs, so no port opens, nothing is
        // written, and prepared and result keep their defaults.
        if (const int status = cli::PrepareRun(plan, input, errors); status != cli::ExitDone) {
            return status;
        }
        // Copied after PrepareRun has filled in what it read, such as text lines from input, so
        // tests can inspect them.
        prepared = plan;
        result = cli::RunPlan(plan, session, errors, false, output);
        return result.status;
    }

    // A fake on which the port opens (ActiveHW is true after a run) and each register write is
    // counted, which lets tests prove that a failed preparation wrote nothing.
    Parport0SystemCalls calls;
    Session session{calls};
    std::ostringstream errors;
    std::ostringstream output;
    ScratchDirectory scratch;
    cli::Plan prepared;
    cli::RunResult result;
};

TEST_F(RunTest, ABadDelayTextStopsTheRunBeforeThePortOpens) {
    cli::Plan plan = PlanOf({ClearDisplayCommand{}});
    // A letter O stands where a zero would be. Parsing fails during preparation, so neither the
    // port nor the image file is touched.
    plan.delayText = "1O";
    plan.imagePath = scratch.Path("out.png");
    EXPECT_EQ(Run(plan), cli::ExitFailed);
    EXPECT_EQ(errors.str(), "lcdctl: '1O' is not a valid integer value\n");
    EXPECT_FALSE(session.Port().ActiveHW());
    EXPECT_EQ(calls.registerWrites, 0);
    EXPECT_FALSE(std::filesystem::exists(plan.imagePath));
}

TEST_F(RunTest, AnUnusableBmpFileInALaterCommandStopsTheRunBeforeAnyWrite) {
    // The BMP path is a folder, and it comes after InitializeLCD, so the check has to cover every
    // command before the first one runs.
    cli::Plan plan = PlanOf({InitializeLCDCommand{}, ShowBMPCommand{.file = scratch.Root()}});
    plan.tracePath = scratch.Path("bus.vcd");
    EXPECT_EQ(Run(plan), cli::ExitFailed);
    EXPECT_EQ(errors.str(), "lcdctl: '" + scratch.Root() + "' is not a regular file\n");
    EXPECT_EQ(calls.registerWrites, 0);
    // After a failed check no trace file is left behind.
    EXPECT_FALSE(std::filesystem::exists(plan.tracePath));
}

// A bmp file is read once, before the first write: replaced while an earlier command runs, the file
// sent is still the one that was checked.
TEST_F(RunTest, ABmpFileReplacedAfterItWasCheckedIsSentAsItWasRead) {
    const std::string path = scratch.Write("picture.bmp", MonochromeFile(0x00));  // every pixel black
    cli::Plan plan = PlanOf({InitializeLCDCommand{}, ShowBMPCommand{.file = path}});
    plan.port = NoPort;
    ASSERT_EQ(cli::PrepareRun(plan, InputPipe().Fd(), errors), cli::ExitDone) << errors.str();
    // Removing and then writing puts a new file in place of the checked one; reading it again now
    // would fail on its non-BMP bytes.
    std::filesystem::remove(path);
    scratch.Write("picture.bmp", {'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'});
    EXPECT_EQ(cli::RunPlan(plan, session, errors, false, output).status, cli::ExitDone) << errors.str();
    PageBuffer allLit;
    allLit.fill(0xFF);
    // Black pixels light the module's dots, so an all-black file gives 0xFF in every visible page
    // byte. That result can only come from the bytes read during preparation.
    EXPECT_EQ(session.Module().Snapshot().VisiblePages(), allLit);
}

// An image's picture is decoded once, before the first write: a file that is no picture stops the run
// there, and one replaced while an earlier command runs is sent as it was decoded.
TEST_F(RunTest, AnImageThatIsNoPictureStopsTheRunBeforeAnyWrite) {
    // Three bytes of text under a .png name. Decoding happens during preparation, so the error
    // comes before InitializeLCD writes anything.
    const ShowPictureCommand image{.file = scratch.Write("notes.png", {'h', 'i', '\n'})};
    cli::Plan plan = PlanOf({InitializeLCDCommand{}, image});
    plan.tracePath = scratch.Path("bus.vcd");
    EXPECT_EQ(Run(plan), cli::ExitFailed);
    EXPECT_EQ(errors.str(), "lcdctl: '" + image.file + "' is not a picture in a format this program reads\n");
    EXPECT_EQ(calls.registerWrites, 0);
    EXPECT_FALSE(std::filesystem::exists(plan.tracePath));
}

TEST_F(RunTest, AnImageReplacedAfterItWasDecodedIsSentAsItWasDecoded) {
    // A plain PBM of one pixel with value 1, which is black; Stretch spreads it over the whole
    // display, so every page byte becomes 0xFF.
    const std::string path = scratch.Write("black.pbm", {'P', '1', ' ', '1', ' ', '1', ' ', '1', '\n'});
    ShowPictureCommand image{.file = path};
    image.picture.geometry.fit = Fit::Stretch;
    cli::Plan plan = PlanOf({InitializeLCDCommand{}, image});
    plan.port = NoPort;
    ASSERT_EQ(cli::PrepareRun(plan, InputPipe().Fd(), errors), cli::ExitDone) << errors.str();
    std::filesystem::remove(path);
    // The same picture with its pixel set to 0, white. Decoded again, it would leave the display
    // blank instead of lit.
    scratch.Write("black.pbm", {'P', '1', ' ', '1', ' ', '1', ' ', '0', '\n'});
    EXPECT_EQ(cli::RunPlan(plan, session, errors, false, output).status, cli::ExitDone) << errors.str();
    PageBuffer allLit;
    allLit.fill(0xFF);
    EXPECT_EQ(session.Module().Snapshot().VisiblePages(), allLit);
}

TEST_F(RunTest, AnOpenPortGetsTheIdleStateThenEveryWriteOfTheCommands) {
    EXPECT_EQ(Run(PlanOf({ClearDisplayCommand{}, DrawPictureCommand{}})), cli::ExitDone);
    EXPECT_EQ(errors.str(), "");
    EXPECT_TRUE(session.Port().ActiveHW()) << "the port stays open for the whole run";
    // 4 writes set the idle state, 4266 are the Clear's (the failed-image test below counts the
    // same) and 4256 belong to DrawPicture.
    EXPECT_EQ(calls.registerWrites, 4 + 4266 + 4256);
    EXPECT_FALSE(result.stopped) << "a signal after the last command stops nothing";
}

TEST_F(RunTest, AStopAskedForBeforeACommandEndsTheRunWithoutWritingAndStillSavesTheFiles) {
    cli::Plan plan = PlanOf({ClearDisplayCommand{}});
    plan.port = NoPort;
    plan.imagePath = scratch.Path("out.pbm");
    // The stop is asked for before the run, so the first command sees it and ends before its first
    // write.
    session.RequestStop();
    EXPECT_EQ(Run(plan), cli::ExitFailed);
    EXPECT_EQ(errors.str(), "lcdctl: Clear Display stopped\n");
    EXPECT_TRUE(result.stopped) << "a signal then gives the exit status";
    // The image is saved even after a stop, showing the virtual module as it was left.
    EXPECT_TRUE(std::filesystem::exists(plan.imagePath));
    EXPECT_EQ(calls.registerWrites, 0);
}

TEST_F(RunTest, TextReadsEightLinesFromInputAndWarnsOnceAboutTheNinth) {
    const WriteTextCommand fromInput{.linesFromInput = true};
    const WriteTextCommand nineArguments{.lines = {"a", "b", "c", "d", "e", "f", "g", "h", "i"}};
    cli::Plan plan = PlanOf({fromInput, fromInput, nineArguments});
    plan.port = NoPort;
    EXPECT_EQ(Run(plan, "1\n2\r\n+\n4\n5\n6\n7\n8\n9\n10"), cli::ExitDone);
    EXPECT_EQ(errors.str(),
              "lcdctl: warning: the display has 8 text lines; the ninth line read is ignored\n"
              "lcdctl: warning: the display has 8 text lines; the lines after the eighth are ignored\n");
    ASSERT_EQ(prepared.commands.size(), 3u);
    EXPECT_EQ(std::get<WriteTextCommand>(prepared.commands[0]).lines,
              (std::vector<std::string>{"1", "2", "+", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(std::get<WriteTextCommand>(prepared.commands[1]).lines, (std::vector<std::string>{"10"}))
        << "the ninth line is skipped";
    EXPECT_EQ(std::get<WriteTextCommand>(prepared.commands[2]).lines,
              (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"}));
}

TEST_F(RunTest, AnImageThatCannotBeWrittenFailsTheRunAfterTheCommandsRan) {
    cli::Plan plan = PlanOf({ClearDisplayCommand{}});
    // The folder is missing, so the save fails only after the Clear's 4 + 4266 writes, and it must
    // not create the folder in order to succeed.
    plan.imagePath = scratch.Path("missing/out.png");
    EXPECT_EQ(Run(plan), cli::ExitFailed);
    EXPECT_THAT(errors.str(), ::testing::StartsWith("lcdctl: "));
    EXPECT_THAT(errors.str(), HasSubstr(plan.imagePath));
    EXPECT_EQ(calls.registerWrites, 4 + 4266);
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("missing")));
}

cli::Plan TextFromInput() {
    cli::Plan plan = PlanOf({WriteTextCommand{.linesFromInput = true}});
    plan.port = NoPort;
    return plan;
}

TEST_F(RunTest, AnEndlessInputIsReadOnlyAsFarAsTheDisplayCanShow) {
    // /dev/zero never ends and has no newline, so it gives one line cut to 255 NUL characters, and
    // reading stops at 64 KiB instead of going on forever.
    const int zeros = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(zeros, 0);
    EXPECT_EQ(Run(TextFromInput(), zeros), cli::ExitDone);
    ::close(zeros);
    EXPECT_EQ(
        errors.str(),
        "lcdctl: warning: line 1 read is longer than the 255 characters a line can hold; the rest of it "
        "is ignored\n"
        "lcdctl: warning: standard input goes on past 64 KiB, more than the display can show; the rest "
        "is not read\n");
    EXPECT_EQ(std::get<WriteTextCommand>(prepared.commands[0]).lines,
              std::vector<std::string>{std::string(255, '\0')});
}

TEST_F(RunTest, ALongLineIsCutToWhatALineHoldsWhereverItComesFrom) {
    // 254 x, then é (two bytes), then yz make 257 characters in 258 bytes. The cut keeps 255
    // characters, 254 x and é, which is 256 bytes: it counts characters, not bytes, and does not
    // split é.
    const std::string longLine = std::string(254, 'x') + "é" + "yz";  // é is one character of two bytes
    cli::Plan plan = TextFromInput();
    plan.commands.push_back(WriteTextCommand{.lines = {"short", longLine}});
    EXPECT_EQ(Run(plan, longLine + "\n"), cli::ExitDone);
    EXPECT_EQ(
        errors.str(),
        "lcdctl: warning: line 1 read is longer than the 255 characters a line can hold; the rest of it "
        "is ignored\n"
        "lcdctl: warning: line 2 is longer than the 255 characters a line can hold; the rest of it is "
        "ignored\n");
    const std::string cut = std::string(254, 'x') + "é";
    EXPECT_EQ(std::get<WriteTextCommand>(prepared.commands[0]).lines, std::vector<std::string>{cut});
    EXPECT_EQ(std::get<WriteTextCommand>(prepared.commands[1]).lines,
              (std::vector<std::string>{"short", cut}));
}

TEST_F(RunTest, AnInputThatCannotBeReadFailsTheRunBeforeAnyWrite) {
    struct Row {
        const char* name;
        int fd;
        const char* reason;
    };
    // Reading a directory descriptor fails with EISDIR and reading a closed one fails with EBADF;
    // the message carries the system's text for each.
    const int folder = ::open(scratch.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    // Opened and then closed at once, so the number is no longer an open descriptor when the run
    // reads it.
    int closed = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(closed);
    const Row rows[] = {{"a folder", folder, "Is a directory"},
                        {"a closed input", closed, "Bad file descriptor"}};
    for (const Row& row : rows) {
        // Cleared between rows so each row's message is compared on its own.
        errors.str("");
        cli::Plan plan = TextFromInput();
        // A default port request, so the port would open on this fake if the read had succeeded;
        // the check is that it did not.
        plan.port = PortRequest();
        plan.imagePath = scratch.Path("out.png");
        EXPECT_EQ(Run(plan, row.fd), cli::ExitFailed) << row.name;
        EXPECT_EQ(errors.str(), std::string("lcdctl: could not read standard input: ") + row.reason + "\n");
        EXPECT_FALSE(session.Port().ActiveHW()) << row.name;
        EXPECT_FALSE(std::filesystem::exists(plan.imagePath)) << row.name;
    }
    ::close(folder);
    EXPECT_EQ(calls.registerWrites, 0);
}

TEST_F(RunTest, TheSameFileForImageAndTraceIsRefusedBeforeAnyWrite) {
    // The link points to a file that does not exist yet; the check must still see both names as
    // one file.
    std::filesystem::create_symlink("picture.png", scratch.Path("link.png"));
    std::filesystem::create_directory(scratch.Path("sub"));
    // The same file named three ways: the same text, through the link, and through sub/..; each
    // must be caught before any file is written.
    const std::pair<std::string, std::string> rows[] = {
        {scratch.Path("picture.png"), scratch.Path("picture.png")},
        {scratch.Path("link.png"), scratch.Path("picture.png")},
        {scratch.Path("sub/../picture.png"), scratch.Path("picture.png")},
    };
    for (const auto& [image, trace] : rows) {
        errors.str("");
        cli::Plan plan = PlanOf({ClearDisplayCommand{}});
        plan.imagePath = image;
        plan.tracePath = trace;
        EXPECT_EQ(Run(plan), cli::ExitUsage) << image;
        EXPECT_EQ(errors.str(), "lcdctl: --image and --trace name the same file, '" + image +
                                    "'; the trace would replace the picture\n");
        EXPECT_FALSE(std::filesystem::exists(scratch.Path("picture.png")));
    }
    EXPECT_EQ(calls.registerWrites, 0);
}

// Plays on a counter that moves 1 us at every read, with a sleep that moves it on: the figures are exact.
class PlayRunTest : public ::testing::Test {
  protected:
    // Three frames of a 4-pixel bar moving 8 pixels along a 32 x 16 GIF, 50, 100 and 300 ms long.
    static QByteArray ThreeBars() {
        // bar(k) lights columns 8k to 8k+3 on every row, so each frame's bar sits 8 pixels to the
        // right of the one before.
        const auto bar = [](int k) { return [k](int x, int) { return x >= 8 * k && x < 8 * k + 4; }; };
        return TwoColourAnimatedGif(32, 16, {{bar(0), 5}, {bar(1), 0}, {bar(2), 30}});
    }

    cli::Plan PlayPlan(const std::string& file) const {
        cli::Plan plan = PlanOf({PlayCommand{.file = file}});
        plan.port = NoPort;
        plan.delayText = "0";
        return plan;
    }

    NoPortSystemCalls noPort;
    // Every read moves 1000 ns, and the sleep advances this same counter, so waits between frames
    // take no real time but still count toward the play's length.
    SteppingCounter counter{1000};
    AdvancingSleep sleep{counter};
    Session session{noPort, counter, sleep};
    std::ostringstream errors;
    std::ostringstream output;
    ScratchDirectory scratch;
};

// The figures of the session's own test of these frames: 6584 writes in 0.450 s, 6.577 ms of them sending.
TEST_F(PlayRunTest, APlayIsReadBeforeTheRunAndSaysWhatItDidOnStandardOutput) {
    const std::string path = scratch.Write("bars.gif", Bytes(ThreeBars()));
    cli::Plan plan = PlayPlan(path);
    ASSERT_EQ(cli::PrepareRun(plan, InputPipe().Fd(), errors), cli::ExitDone) << errors.str();
    // Replaced after the check: what is played is what was read.
    std::filesystem::remove(path);
    scratch.Write("bars.gif", {'n', 'o', 'n', 'e'});
    EXPECT_EQ(cli::RunPlan(plan, session, errors, false, output).status, cli::ExitDone) << errors.str();
    EXPECT_EQ(errors.str(), "");
    // 6584 writes / 3 frames = 2194.7 a frame. 3 frames in 50 + 100 + 300 = 450 ms is 6.67 a
    // second. 6.577 ms / 3 = 2.19 ms a frame, and 6.577 / 450 is 1.5 % of the play.
    EXPECT_EQ(
        output.str(),
        "play: 3 frames sent, 0 dropped, 2194.7 port writes a frame, 6.67 frames a second; sending took "
        "2.19 ms a frame, 1.5 % of the play\n");
    EXPECT_EQ(session.Module().Snapshot().stepCount, 6584u);
}

TEST_F(PlayRunTest, APictureThatCannotBePlayedStopsTheRunBeforeAnyWrite) {
    // chopped(100) drops the last 100 bytes, losing the tail of the last frame; left(40) keeps
    // only 40 bytes, ending inside the first picture. The third path is a folder.
    const std::string cut = scratch.Write("cut.gif", Bytes(ThreeBars().chopped(100)));
    const std::string damaged = scratch.Write("damaged.gif", Bytes(ThreeBars().left(40)));
    for (const auto& [path, error] :
         {std::pair{cut, "'" + cut + "' ends before its last frame does: the file is cut short"},
          std::pair{damaged, "'" + damaged + "' ends before its picture does: the file is cut short"},
          std::pair{scratch.Root(), "'" + scratch.Root() + "' is not a regular file"}}) {
        cli::Plan plan = PlayPlan(path);
        // InitializeLCD goes first, so a failure shows that the check runs before any command, not
        // just before PlayCommand.
        plan.commands.insert(plan.commands.begin(), InitializeLCDCommand{});
        errors.str("");
        EXPECT_EQ(cli::PrepareRun(plan, InputPipe().Fd(), errors), cli::ExitFailed);
        EXPECT_EQ(errors.str(), "lcdctl: " + error + "\n");
    }
    // Not one step reached the module, so no command ran.
    EXPECT_EQ(session.Module().Snapshot().stepCount, 0u);
}

// On a machine whose port would open, a replay opens none and writes none, and says what it read.
TEST_F(RunTest, AReplayNeverOpensThePort) {
    const std::string capture = scratch.Path("capture.vcd");
    // Saved as a VCD capture. Replaying it feeds the module from the file, so this fixture's
    // openable port stays untouched.
    FewTransactions().Save(capture);
    cli::Plan plan = PlanOf({ReplayCommand{.file = capture}});
    plan.imagePath = scratch.Path("out.pbm");
    EXPECT_EQ(Run(plan), cli::ExitDone) << errors.str();
    EXPECT_EQ(errors.str(), "");
    EXPECT_TRUE(calls.opened.empty());
    EXPECT_EQ(calls.registerWrites, 0);
    // 9700 samples at 1 GHz are 9700 ns, which is 9.7 µs.
    EXPECT_THAT(output.str(), ::testing::StartsWith("Capture: vcd, 9700 samples at 1 GHz (9.7 µs)"));
    ExpectFewTransactionsLatched(session.Module().Snapshot());
    EXPECT_TRUE(std::filesystem::exists(plan.imagePath));
}

}  // namespace
}  // namespace lcd::testing
