// SPDX-License-Identifier: GPL-3.0-or-later
// lcdctl: the window's display commands from a shell.

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Pictures.h"
#include "QuietLibraries.h"
#include "Run.h"
#include "StopOnSignals.h"
#include "files/DescriptorBuffer.h"
#include "session/Session.h"

namespace {

// Standard output that could not be written (a closed pipe, a full disk) is an error of that output, said
// once, not a death by SIGPIPE nor a silent success.
int CheckedOutput(std::ostream& out, const lcd::DescriptorBuffer& buffer, int status) {
    out.flush();
    if (buffer.Error() == 0) {
        return status;
    }
    std::cerr << "lcdctl: could not write to standard output: " << std::strerror(buffer.Error()) << "\n";
    return status == lcd::cli::ExitDone ? lcd::cli::ExitFailed : status;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace lcd::cli;
    ::signal(SIGPIPE, SIG_IGN);
    KeepQtMessagesOff();
    lcd::DescriptorBuffer outputBuffer(STDOUT_FILENO);
    std::ostream output(&outputBuffer);
    ParseResult parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::cerr << "lcdctl: " << parsed.error << "; see lcdctl --help\n";
        return ExitUsage;
    }
    if (const std::optional<std::string>& word = parsed.plan.helpFor) {
        output << (word->empty() ? UsageText() : HelpText(*word));
        return CheckedOutput(output, outputBuffer, ExitDone);
    }
    if (const auto* faults = parsed.plan.own ? std::get_if<FaultsCommand>(&*parsed.plan.own) : nullptr) {
        faults->Run(output);
        return CheckedOutput(output, outputBuffer, ExitDone);
    }
    if (const auto* conversion = parsed.plan.own ? std::get_if<ConvertCommand>(&*parsed.plan.own) : nullptr) {
        return conversion->Run(std::cerr);
    }
    if (const auto* font = parsed.plan.own ? std::get_if<FontCommand>(&*parsed.plan.own) : nullptr) {
        return font->Run(std::cerr);
    }
    if (const int status = PrepareRun(parsed.plan, STDIN_FILENO, std::cerr); status != ExitDone) {
        return status;
    }
    RunResult result;
    int signal = 0;
    {
        lcd::Session session;
        const StopOnSignals stopOnSignals(session.Stop());
        result = RunPlan(parsed.plan, session, std::cerr, ::isatty(STDERR_FILENO) == 1, output);
        signal = stopOnSignals.CaughtSignal();
    }
    // A signal that came after the last command ended stopped nothing: the run stands as it finished. What a
    // stopped command said (a play's figures) still reaches standard output.
    if (result.stopped && signal != 0) {
        return CheckedOutput(output, outputBuffer, 128 + signal);
    }
    return CheckedOutput(output, outputBuffer, result.status);
}
