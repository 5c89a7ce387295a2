/*
 * Checks the command line's port choice and session run against fake system calls. OpenPlannedPort
 * must try only the ways a plan asks for and turn a failure into a single line. PrepareSession
 * must catch bad delay text and unusable BMP files before the port opens or anything is written.
 * RunSession must send the idle state and each command's writes, honour a stop set beforehand
 * while still saving the image, and fail when the image cannot be saved. The fixture keeps the
 * prepared plan so tests can inspect the text lines read from input.
 */
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "NoPortSystemCalls.h"
#include "ScratchDirectory.h"
#include "cli/Session.h"
#include "commands/Commands.h"
#include "display/PortAdvice.h"
#include "display/StopSignal.h"
#include "display/TDLPortIO.h"
#include "drawing/BitmapFiles.h"

namespace lcd::testing {
namespace {

using ::testing::HasSubstr;

// No port either way, and a count of every attempt to reach one.
class CountingNoPort : public NoPortSystemCalls {
  public:
    int Open(const std::string& path) override {
        ++attempts;
        return NoPortSystemCalls::Open(path);
    }
    int Ioperm(unsigned long from, unsigned long count, bool enable) override {
        ++attempts;
        return NoPortSystemCalls::Ioperm(from, count, enable);
    }
    int attempts = 0;
};

// Same shape as the run tests' plan helper, but over PlannedCommand, which carries its kind as a
// field.
cli::Plan PlanOf(std::vector<cli::PlannedCommand> commands) {
    cli::Plan plan;
    plan.commands = std::move(commands);
    return plan;
}

// Only the kind is set; file, lines and the other fields keep their defaults, so each test fills
// in just what its command uses.
cli::PlannedCommand Command(CommandKind kind) {
    cli::PlannedCommand command;
    command.kind = kind;
    return command;
}

TEST(OpenPlannedPort, AutoWithNoPortGivesEachWaysReasonAndTheAdviceOnOneLine) {
    CountingNoPort calls;
    TDLPortIO port(calls);
    // Returns an empty string when the port opened or none was asked for, and otherwise the whole
    // failure as one line.
    const std::string error = cli::OpenPlannedPort(port, PlanOf({Command(CommandKind::ClearDisplay)}));
    EXPECT_FALSE(port.ActiveHW());
    EXPECT_THAT(error, ::testing::StartsWith("could not open the parallel port. Parallel-port device: "));
    EXPECT_THAT(error, HasSubstr("no parallel-port driver loaded"));
    EXPECT_THAT(error, HasSubstr(" Direct I/O (ioperm): operation not permitted."));
    // The line closes with the general advice text from PortAdvice.
    EXPECT_THAT(error, ::testing::EndsWith(PortAdvice()));
    EXPECT_THAT(error, ::testing::Not(HasSubstr("\n")));
    EXPECT_EQ(calls.attempts, 1) << "direct I/O tried once";
}

TEST(OpenPlannedPort, SeveralPortsElsewhereAskForTheDeviceOnTheCommandLine) {
    KnownParportsSystemCalls cards(
        std::map<std::string, std::string>{{"parport0", "53264\n"}, {"parport1", "53280\n"}});
    TDLPortIO port(cards);
    const std::string error = cli::OpenPlannedPort(port, PlanOf({Command(CommandKind::ClearDisplay)}));
    EXPECT_FALSE(port.ActiveHW());
    EXPECT_THAT(error, HasSubstr("(parport0 at 0xd010, parport1 at 0xd020) and none at 0x378"));
    EXPECT_THAT(error, HasSubstr("Name it with --port parport:/dev/parportN."));
    EXPECT_TRUE(cards.opened.empty());
}

TEST(RunSession, SaysWhichPortAutoFoundElsewhereAndNothingForTheUsualOne) {
    struct Row {
        const char* base;
        const char* said;
    };
    const Row rows[] = {
        {"53264\n", "lcdctl: using the port at 0xd010 through /dev/parport0\n"},
        {"888\t1912\n", ""},
    };
    for (const Row& row : rows) {
        KnownParportsSystemCalls card(std::map<std::string, std::string>{{"parport0", row.base}});
        TDLPortIO port(card);
        StopSignal stop;
        std::ostringstream errors;
        std::ostringstream output;
        EXPECT_EQ(
            cli::RunSession(PlanOf({Command(CommandKind::ClearDisplay)}), port, stop, errors, false, output),
            cli::ExitDone);
        EXPECT_EQ(errors.str(), row.said);
    }
}

TEST(OpenPlannedPort, NoneTriesNoPortAndIsNoFailure) {
    CountingNoPort calls;
    TDLPortIO port(calls);
    cli::Plan plan = PlanOf({Command(CommandKind::ClearDisplay)});
    // virtualOnly drives the virtual module alone, so OpenPlannedPort succeeds without a single
    // open or ioperm.
    plan.virtualOnly = true;
    EXPECT_EQ(cli::OpenPlannedPort(port, plan), "");
    EXPECT_EQ(calls.attempts, 0);
}

TEST(OpenPlannedPort, ParportOnlyNeverTriesDirectIo) {
    CountingNoPort calls;
    TDLPortIO port(calls);
    cli::Plan plan = PlanOf({Command(CommandKind::ClearDisplay)});
    // Naming the parport way with a device limits the tries to that one open.
    plan.port.kind = PortWay::Kind::Parport;
    plan.port.device = "/dev/parport3";
    const std::string error = cli::OpenPlannedPort(port, plan);
    EXPECT_THAT(error, HasSubstr("/dev/parport3 does not exist"));
    EXPECT_THAT(error, ::testing::Not(HasSubstr("Direct I/O (ioperm)")));
    EXPECT_EQ(calls.attempts, 1) << "the one open of the named device";
}

class SessionTest : public ::testing::Test {
  protected:
    // As lcdctl's main does: prepare, then run.
    int Run(cli::Plan plan, const std::string& input = "") {
        // Input comes from a string stream here, not from a file descriptor.
        std::istringstream in(input);
        // A failed preparation returns before RunSession, leaving the port closed and prepared at
        // its default.
        if (const int status = cli::PrepareSession(plan, in, errors); status != cli::ExitDone) {
            return status;
        }
        prepared = plan;
        return cli::RunSession(plan, port, stop, errors, false);
    }

    Parport0SystemCalls calls;
    TDLPortIO port{calls};
    StopSignal stop;
    std::ostringstream errors;
    ScratchDirectory scratch;
    cli::Plan prepared;
};

TEST_F(SessionTest, ABadDelayTextStopsTheRunBeforeThePortOpens) {
    cli::Plan plan = PlanOf({Command(CommandKind::ClearDisplay)});
    plan.delayText = "1O";
    plan.imagePath = scratch.Path("out.png");
    EXPECT_EQ(Run(plan), cli::ExitFailed);
    EXPECT_EQ(errors.str(), "lcdctl: '1O' is not a valid integer value\n");
    EXPECT_FALSE(port.ActiveHW());
    EXPECT_EQ(calls.registerWrites, 0);
    EXPECT_FALSE(std::filesystem::exists(plan.imagePath));
}

TEST_F(SessionTest, AnUnusableBmpFileInALaterCommandStopsTheRunBeforeAnyWrite) {
    cli::PlannedCommand bmp = Command(CommandKind::ShowBMP);
    bmp.file = scratch.Root();
    cli::Plan plan = PlanOf({Command(CommandKind::InitializeLCD), bmp});
    plan.tracePath = scratch.Path("bus.vcd");
    EXPECT_EQ(Run(plan), cli::ExitFailed);
    EXPECT_EQ(errors.str(), "lcdctl: '" + scratch.Root() + "' is not a regular file\n");
    EXPECT_EQ(calls.registerWrites, 0);
    EXPECT_FALSE(std::filesystem::exists(plan.tracePath));
}

TEST_F(SessionTest, AnOpenPortGetsTheIdleStateThenEveryWriteOfTheCommands) {
    EXPECT_EQ(Run(PlanOf({Command(CommandKind::ClearDisplay), Command(CommandKind::DrawPicture)})),
              cli::ExitDone);
    EXPECT_EQ(errors.str(), "");
    EXPECT_TRUE(port.ActiveHW()) << "the port stays open for the whole run";
    // 4 writes for the idle state, 4266 for the Clear and 4256 for DrawPicture.
    EXPECT_EQ(calls.registerWrites, 4 + 4266 + 4256);
}

TEST_F(SessionTest, AStopAskedForBeforeACommandEndsTheRunWithoutWritingAndStillSavesTheFiles) {
    cli::Plan plan = PlanOf({Command(CommandKind::ClearDisplay)});
    plan.virtualOnly = true;
    plan.imagePath = scratch.Path("out.pbm");
    // The stop is set before Run, so the Clear ends before writing, yet the image is still saved.
    stop.RequestStop();
    EXPECT_EQ(Run(plan), cli::ExitFailed);
    EXPECT_EQ(errors.str(), "lcdctl: Clear Display stopped\n");
    EXPECT_TRUE(std::filesystem::exists(plan.imagePath));
    EXPECT_EQ(calls.registerWrites, 0);
}

TEST_F(SessionTest, TextReadsEightLinesFromInputAndWarnsOnceAboutTheNinth) {
    cli::PlannedCommand fromInput = Command(CommandKind::WriteText);
    fromInput.linesFromInput = true;
    cli::PlannedCommand nineArguments = Command(CommandKind::WriteText);
    nineArguments.lines = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    cli::Plan plan = PlanOf({fromInput, fromInput, nineArguments});
    plan.virtualOnly = true;
    // The \r before a newline is dropped, "9" is read and skipped as the ninth line, and "10" goes
    // to the second command.
    EXPECT_EQ(Run(plan, "1\n2\r\n+\n4\n5\n6\n7\n8\n9\n10"), cli::ExitDone);
    EXPECT_EQ(errors.str(),
              "lcdctl: warning: the display has 8 text lines; the ninth line read is ignored\n"
              "lcdctl: warning: the display has 8 text lines; the lines after the eighth are ignored\n");
    ASSERT_EQ(prepared.commands.size(), 3u);
    EXPECT_EQ(prepared.commands[0].lines, (std::vector<std::string>{"1", "2", "+", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(prepared.commands[1].lines, (std::vector<std::string>{"10"})) << "the ninth line is skipped";
    EXPECT_EQ(prepared.commands[2].lines, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"}));
}

TEST_F(SessionTest, AnImageThatCannotBeWrittenFailsTheRunAfterTheCommandsRan) {
    cli::Plan plan = PlanOf({Command(CommandKind::ClearDisplay)});
    plan.imagePath = scratch.Path("missing/out.png");
    EXPECT_EQ(Run(plan), cli::ExitFailed);
    EXPECT_THAT(errors.str(), ::testing::StartsWith("lcdctl: "));
    EXPECT_THAT(errors.str(), HasSubstr(plan.imagePath));
    // The idle-state and Clear writes are all done before the image save fails in its missing
    // folder.
    EXPECT_EQ(calls.registerWrites, 4 + 4266);
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("missing")));
}

}  // namespace
}  // namespace lcd::testing
