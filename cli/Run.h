// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <iosfwd>
#include <string>

#include "CommandLine.h"

namespace lcd {
class Session;
struct PortFailure;
}  // namespace lcd

namespace lcd::cli {

// lcdctl's exit statuses, besides 128 + the signal's number when a signal stopped a command.
inline constexpr int ExitDone = 0;
inline constexpr int ExitFailed = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitNoPort = 3;
inline constexpr int ExitStrictFailed =
    4;  // --strict: a limit broke (replay: or an unknown instruction came)
inline constexpr int ExitModuleFaulty = 5;  // verify found the module not whole

// Everything that can go wrong before the first step, done before the port opens and before the signals
// are taken over (so Ctrl-C still ends a wait for standard input at once): checks the Delay text, that
// --image and --trace name two files and neither names the capture a replay reads, and has each command
// read ahead what it reads (its row's Prepare): every bmp file, every picture to show or play (what is read
// here is what the command sends), the lines of each text command that has none from the descriptor
// `input` (LineReader's bounds), warning on `errors`. Returns ExitDone, or ExitFailed / ExitUsage having
// said why.
int PrepareRun(Plan& plan, int input, std::ostream& errors);

// The port's failure as one line: what was asked for (the Arduino bridge alone, else the parallel port),
// each way's reason, which says what helps it, how to name a port on the command line when one must be
// named, and the way on without a port.
std::string PortFailureLine(const PortFailure& failure, const PortRequest& wanted);

struct RunResult {
    int status = ExitDone;
    bool stopped = false;  // a command ended because a stop was asked for
};

// Runs a prepared plan: opens the session's port, runs the commands in order on it, and writes the image
// and the trace (after a stopped or failed command too). `errors` gets one line per error, each starting
// "lcdctl: "; `output` what the wiring check says a person should see at each step and a play's figures.
// When the commands broke a timing limit, the verdict goes to `errors` (and with --strict the run gives
// ExitStrictFailed, unless it failed otherwise); so does a warning when --image shows a display that is off.
// A replay opens no port and prints the capture's summary on `output`; a capture that cannot be read leaves
// no image and no trace, and with --strict a capture that breaks a limit, latches an unknown instruction or
// cannot be timed gives ExitStrictFailed. showProgress: a line on `errors` follows a running Test or play
// (for a terminal).
RunResult RunPlan(const Plan& plan, Session& session, std::ostream& errors, bool showProgress,
                  std::ostream& output);

}  // namespace lcd::cli
