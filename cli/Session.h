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

// What a run reads and writes besides the port.
struct SessionStreams {
    std::istream& input;   // text lines when a text command has none
    std::ostream& errors;  // one line per error or warning, each starting "lcdctl: "
    bool showTestProgress = false;
};

// Runs a parsed plan on the port: checks the Delay text and every bmp file before anything is written,
// opens the port, runs the commands in order with one virtual module and one bus recorder for the whole
// run, and writes the image and the trace (after a stopped or failed command too). Returns the exit status.
int RunSession(const Plan& plan, TDLPortIO& port, const StopSignal& stop, SessionStreams streams);

}  // namespace lcd::cli
