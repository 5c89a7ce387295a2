// lcdctl: the window's display commands from a shell.

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Session.h"
#include "SignalStop.h"
#include "display/StopSignal.h"
#include "display/TDLPortIO.h"

int main(int argc, char** argv) {
    using namespace lcd::cli;
    ParseResult parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::cerr << "lcdctl: " << parsed.error << "; see lcdctl --help\n";
        return ExitUsage;
    }
    if (parsed.plan.help) {
        std::cout << UsageText();
        return std::cout.flush() ? ExitDone : ExitFailed;
    }
    if (const int status = PrepareSession(parsed.plan, std::cin, std::cerr); status != ExitDone) {
        return status;
    }
    lcd::StopSignal stop;
    SignalStop signals(stop);
    int status = ExitFailed;
    {
        lcd::TDLPortIO port;
        status = RunSession(parsed.plan, port, stop, std::cerr, ::isatty(STDERR_FILENO) == 1);
    }
    const int signal = signals.CaughtSignal();
    return signal != 0 ? 128 + signal : status;
}
