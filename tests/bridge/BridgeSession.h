// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tool's session on the simulated board (`--port bridge`), a module on the board's pins, and beside
// them the tool on the virtual module alone, for what each command should give.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "AdvancingSleep.h"
#include "BoardOnTheBus.h"
#include "LatchedTransactions.h"
#include "NoPortSystemCalls.h"
#include "SteppingCounter.h"
#include "port/BridgeTransport.h"
#include "session/Session.h"

namespace lcd::testing {

// The board, the tool's session on it (in the board's time: a play sleeps by running the board on), a module
// on its pins; the tool on the virtual module alone beside them.
class BridgeSession : public ::testing::Test {
  protected:
    BridgeSession() {
        pins->Attach(pinsLatched);
        reference.AttachListener(referenceLatched);
    }
    ~BridgeSession() override { reference.DetachListener(referenceLatched); }

    void Open() {
        const std::optional<PortFailure> failure = session.OpenPort(PortRequest{&BridgeRow, {}});
        ASSERT_FALSE(failure) << ::testing::PrintToString(failure->reasons);
        ASSERT_EQ(session.Port().OpenedThrough(), "Arduino bridge on /dev/ttyACM0, firmware 1");
    }
    void RunBoth(const CommandRequest& request, const std::string& delay) {
        session.SetDelayText(delay);
        reference.SetDelayText(delay);
        const RunReport report = session.Run(request);
        ASSERT_EQ(report.outcome, RunOutcome::Done) << report.error;
        const RunReport expected = reference.Run(request);
        ASSERT_EQ(expected.outcome, RunOutcome::Done) << expected.error;
        EXPECT_EQ(report.portWrites, expected.portWrites);
        EXPECT_EQ(report.timingVerdict, "") << "the board keeps every limit";
    }

    SimulatedBoard board{LCD_BRIDGE_FIRMWARE};
    BoardKernel kernel{board};
    std::unique_ptr<ModuleOnThePins> pins = std::make_unique<ModuleOnThePins>(board);
    LatchedTransactions pinsLatched;
    BoardCounter counter{board};
    BoardSleep sleep{board};
    Session session{kernel, counter, sleep};

    NoPortSystemCalls noPort;
    SteppingCounter referenceCounter{1000};
    AdvancingSleep referenceSleep{referenceCounter};
    Session reference{noPort, referenceCounter, referenceSleep};
    LatchedTransactions referenceLatched;
};

}  // namespace lcd::testing
