#pragma once

#include <iosfwd>
#include <string>

#include "CommandLine.h"

namespace lcd {
class StopSignal;
class TDLPortIO;
}  // namespace lcd

namespace lcd::cli {

// lcdctl's exit statuses, besides 128 + the signal's number when a signal stopped it.
inline constexpr int ExitDone = 0;
inline constexpr int ExitFailed = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitNoPort = 3;

// Opens the port the plan names, unless it asks for none. Returns the one-line reason when no port
// opened (each attempt's reason, then the advice the window's box gives); empty on success.
std::string OpenPlannedPort(TDLPortIO& port, const Plan& plan);

// Everything that can go wrong before the first port write, done before the port opens and before Ctrl-C
// is taken over (so it still ends a wait for standard input at once): checks the Delay text and every bmp
// file (a regular file with a bitmap's header; one laid out otherwise is warned about), reads the lines of
// each text command that has none from `input`, and keeps at most eight lines a command, warning on `errors`
// about the rest. Returns ExitDone, or ExitFailed having said why.
int PrepareSession(Plan& plan, std::istream& input, std::ostream& errors);

// Runs a prepared plan on the port: opens it, runs the commands in order with one virtual module and one
// bus recorder for the whole run, and writes the image and the trace (after a stopped or failed command
// too). `errors` gets one line per error, each starting "lcdctl: ". Returns the exit status.
int RunSession(const Plan& plan, TDLPortIO& port, const StopSignal& stop, std::ostream& errors,
               bool showTestProgress);

}  // namespace lcd::cli
