// SPDX-License-Identifier: GPL-3.0-or-later
// A board that fails the tool's transport: it falls silent or goes away in the middle of a command, a frame
// reaches it damaged, it runs another protocol version, or the Delay is beyond what it keeps. Each ends the
// command with its reason, in bounded simulated time, and leaves nothing half done on the pins.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "BridgeSession.h"
#include "ScratchDirectory.h"
#include "cli/CommandLine.h"
#include "cli/Run.h"

namespace lcd::testing {
namespace {

using Fault = BoardLink::Fault;

constexpr std::uint64_t CyclesASecond = BRIDGE_F_CPU;
// What every lost board's message ends with.
const std::string Advice =
    ": check its USB cable and plug it in again, then open the port anew (StartDriver, or the next lcdctl)";

struct BrokenLinkCase {
    const char* name;
    Fault fault;
    std::string error;
};

class BrokenLink : public BridgeSession, public ::testing::WithParamInterface<BrokenLinkCase> {};

TEST_P(BrokenLink, EndsTheCommandWithItsReasonAndEveryLaterOneAtOnce) {
    Open();
    session.SetDelayText("0");
    kernel.Link().Break(GetParam().fault, 600);  // in the middle of the picture's frames
    const std::uint64_t start = board.Cycle();
    const RunReport report = session.Run(DrawPictureCommand{});
    EXPECT_EQ(report.outcome, RunOutcome::Failed);
    EXPECT_EQ(report.error, GetParam().error);
    EXPECT_LT(board.Cycle() - start, CyclesASecond * 3 / 2) << "the command took long to fail";
    ASSERT_TRUE(session.Port().Opened() != nullptr);
    EXPECT_TRUE(session.Port().Opened()->Lost());

    const std::uint64_t failed = board.Cycle();
    const RunReport again = session.Run(ClearDisplayCommand{});
    EXPECT_EQ(again.outcome, RunOutcome::Failed);
    EXPECT_EQ(again.error, GetParam().error);
    EXPECT_EQ(board.Cycle(), failed) << "the next command waited for the board";

    // Whatever reached the module, it took whole transactions of the picture and nothing else.
    reference.SetDelayText("0");
    reference.Run(DrawPictureCommand{});
    const std::vector<Transaction> taken = pinsLatched.Transactions();
    const std::vector<Transaction>& whole = referenceLatched.Transactions();
    ASSERT_LE(taken.size(), whole.size());
    EXPECT_TRUE(std::equal(taken.begin(), taken.end(), whole.begin()));
    EXPECT_EQ(board.LevelsNow().lines & bridge::LineE, 0) << "E was left high";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenLink,
    ::testing::Values(
        BrokenLinkCase{"FallsSilent", Fault::FallsSilent,
                       "the Arduino bridge on /dev/ttyACM0 failed: the board stopped answering" + Advice},
        BrokenLinkCase{"Unplugged", Fault::Unplugged,
                       "the Arduino bridge on /dev/ttyACM0 failed: /dev/ttyACM0: the device went away "
                       "(unplugged?)" +
                           Advice},
        BrokenLinkCase{
            "FlipsABit", Fault::FlipsABit,
            "the Arduino bridge on /dev/ttyACM0 failed: the board received a damaged frame (a wrong "
            "baud rate or a bad cable)" +
                Advice}),
    [](const auto& row) { return std::string(row.param.name); });

// lcdctl as after any stopped command: the files written, one line saying why, exit status 1.
TEST_F(BridgeSession, LcdctlWritesItsFilesWhenTheBoardGoesAwayAndSaysWhy) {
    const ScratchDirectory scratch;
    cli::ParseResult parsed =
        cli::ParseCommandLine({"--port", "bridge", "--delay", "0", "--image", scratch.Path("seen.txt"),
                               "--trace", scratch.Path("bus.vcd"), "init", "+", "picture"});
    ASSERT_EQ(parsed.error, "");
    std::ostringstream errors, output;
    ASSERT_EQ(cli::PrepareRun(parsed.plan, STDIN_FILENO, errors), cli::ExitDone) << errors.str();
    kernel.Link().Break(Fault::Unplugged, 1800);  // after Initialize LCD's 1300 bytes, in the picture's
    const cli::RunResult result = cli::RunPlan(parsed.plan, session, errors, false, output);
    EXPECT_EQ(result.status, cli::ExitFailed);
    EXPECT_EQ(errors.str(),
              "lcdctl: Draw Picture failed: the Arduino bridge on /dev/ttyACM0 failed: /dev/ttyACM0: "
              "the device went away (unplugged?)" +
                  Advice + "\n");
    EXPECT_GT(std::filesystem::file_size(scratch.Path("seen.txt")), 0u);
    EXPECT_GT(std::filesystem::file_size(scratch.Path("bus.vcd")), 0u);
}

// Asks the session to stop at a given step, and notes the board's cycle then.
class StopAtStep : public PinListener {
  public:
    StopAtStep(Session& session, const SimulatedBoard& board, std::uint64_t step)
        : session_(session), board_(board), left_(step) {}
    void PinsSet(PinLevels, LineGroup, std::int64_t) override {
        if (left_ > 0 && --left_ == 0) {
            session_.RequestStop();
            askedAt = board_.Cycle();
        }
    }
    std::uint64_t askedAt = 0;

  private:
    Session& session_;
    const SimulatedBoard& board_;
    std::uint64_t left_;
};

// The board has no stop of its own: the tool keeps its queue short, so that a stop ends the command soon in
// the board's time, whatever the Delay, with the transaction under way finished and E low.
class StopOnTheBoard : public BridgeSession, public ::testing::WithParamInterface<const char*> {};

TEST_P(StopOnTheBoard, EndsTheCommandWithinAboutFiftyMillisecondsOfTheBoardsWorkOrOneDelay) {
    Open();
    session.SetDelayText(GetParam());
    StopAtStep stopper(session, board, 12);  // the second step of the first Set page
    session.AttachListener(stopper);
    const RunReport report = session.Run(ClearDisplayCommand{});
    session.DetachListener(stopper);
    EXPECT_EQ(report.outcome, RunOutcome::Stopped) << report.error;
    ASSERT_GT(stopper.askedAt, 0u);
    const double ms = static_cast<double>(board.Cycle() - stopper.askedAt) * 1000 / BRIDGE_F_CPU;
    const double delayMs = std::stod(GetParam()) / 1000;
    EXPECT_LT(ms, std::max(50.0, delayMs) + 5.0) << "the board went on for " << ms << " ms after the stop";
    EXPECT_EQ(board.LevelsNow().lines & bridge::LineE, 0) << "E was left high";
    const ModuleSnapshot module = pins->Snapshot();
    EXPECT_EQ(
        module.latched.setY + module.latched.startLine + module.latched.setPage + module.latched.dataBytes,
        pinsLatched.Transactions().size())
        << "no transaction was cut short";
}

INSTANTIATE_TEST_SUITE_P(Delays, StopOnTheBoard, ::testing::Values("0", "10000", "131071"),
                         [](const auto& row) { return std::string("Delay") + row.param; });

TEST_F(BridgeSession, StartDriverOpensTheBoardAnewOnceItWasLost) {
    Open();
    kernel.Link().Break(Fault::Unplugged, 0);
    EXPECT_EQ(session.Run(ClearDisplayCommand{}).outcome, RunOutcome::Failed);
    kernel.Link().Break(Fault::None, 0);
    EXPECT_FALSE(session.OpenPort(PortRequest{&BridgeRow, {}}));
    EXPECT_FALSE(session.Port().Opened()->Lost());
    session.SetDelayText("0");
    EXPECT_EQ(session.Run(ClearDisplayCommand{}).outcome, RunOutcome::Done);
}

TEST_F(BridgeSession, RefusesADelayTheBoardCannotKeepBeforeAnyStep) {
    Open();
    session.SetDelayText("131072");
    const RunReport report = session.Run(ClearDisplayCommand{});
    EXPECT_EQ(report.outcome, RunOutcome::Failed);
    EXPECT_EQ(report.error,
              "the Arduino bridge keeps a Delay of at most 131071 us, not 131072: lower the Delay");
    EXPECT_EQ(report.portWrites, 0u);
    EXPECT_TRUE(pinsLatched.Transactions().empty());
}

TEST(BridgeVersion, ABoardOfAnotherProtocolVersionIsRefusedWithWhatToDo) {
    SimulatedBoard board(LCD_BRIDGE_FIRMWARE_VERSION2);
    BoardKernel kernel(board);
    Session session(kernel);
    const std::optional<PortFailure> failure = session.OpenPort(PortRequest{&BridgeRow, {}});
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(
        failure->reasons,
        std::vector<std::string>{
            "Arduino bridge: the board on /dev/ttyACM0 runs ks0108 bridge firmware of protocol version 2, "
            "this tool speaks version 1: flash it with avrdude -c arduino -p atmega328p -P /dev/ttyACM0 -b "
            "115200 -D -U flash:w:" LCD_BRIDGE_HEX ":i (-b 57600 for a Nano with the old bootloader)."});
    EXPECT_FALSE(session.Port().ActiveHW());
}

}  // namespace
}  // namespace lcd::testing
