// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusLine.h"

#include <QStringList>
#include <algorithm>

#include "commands/WiringCheck.h"
#include "session/PlaySummary.h"

namespace lcd {
namespace {

// A string_view need not end in a null, so its size is passed explicitly.
QString Name(std::string_view command) {
    return QString::fromUtf8(command.data(), static_cast<qsizetype>(command.size()));
}

QString PortPart(const StatusState& state) {
    if (state.portDescription.isEmpty()) {
        return "no port open: writes go to the virtual display only";
    }
    return state.portDescription;
}

QString CommandPart(const StatusState& state) {
    if (!state.running) {
        return state.lastOutcome;
    }
    if (std::holds_alternative<TestCommand>(state.command)) {
        // Page and step are counted from 0 and shown from 1: page 0, step 5 reads "page 1 of 8,
        // step 6 of 128".
        return state.testPage < 0 ? QString("Test running.")
                                  : QString("Test running: page %1 of 8, step %2 of 128.")
                                        .arg(state.testPage + 1)
                                        .arg(state.testStep + 1);
    }
    // The step indexes WiringCheckSteps directly; at -1 the check falls through to the generic
    // writes line.
    if (std::holds_alternative<WiringCheckCommand>(state.command) && state.wiringCheckStep >= 0) {
        const auto steps = WiringCheckSteps();
        const WiringCheckStep& step = steps[static_cast<std::size_t>(state.wiringCheckStep)];
        return QString(
                   "Wiring check, step %1 of %2 (%3): a correctly wired module shows %4. Press Next to go "
                   "on.")
            .arg(state.wiringCheckStep + 1)
            .arg(steps.size())
            .arg(step.title, step.expected);
    }
    // A play with no frames counted yet also falls through to the generic line.
    if (std::holds_alternative<PlayCommand>(state.command) && state.framesSent + state.framesDropped > 0) {
        return QString::fromStdString(PlayProgressLine(state.framesSent, state.framesDropped)) + ".";
    }
    if (std::holds_alternative<ReplayCommand>(state.command)) {
        return QString("Replay capture running: %1 writes to the virtual module.").arg(state.writes);
    }
    return QString("%1 running: %2 port writes.").arg(Name(InfoOf(state.command).name)).arg(state.writes);
}

}  // namespace

QString StatusText(const StatusState& state) {
    // trimmed drops the trailing spaces when the command part is empty, for example before the
    // first command, leaving just "port."
    QStringList parts{(PortPart(state) + ".  " + CommandPart(state)).trimmed()};
    if (!state.bitmapNote.isEmpty()) {
        parts << state.bitmapNote;
    }
    if (!state.wiringFault.isEmpty()) {
        parts << QString("The virtual module is wired with a fault: %1.").arg(state.wiringFault);
    }
    if (!state.savedFile.isEmpty()) {
        parts << QString("Saved %1.").arg(state.savedFile);
    }
    if (!state.running && state.displayOff) {
        parts << "The display is off: Initialize LCD switches it on.";
    }
    if (!state.running && !state.playSummary.isEmpty()) {
        parts << state.playSummary;
    }
    // A capture summary takes the place of the timing verdict; its lines are each added as
    // separate parts.
    if (!state.running && !state.captureSummary.isEmpty()) {
        parts << state.captureSummary;
    } else if (!state.running && !state.timingVerdict.isEmpty()) {
        parts << state.timingVerdict;
    }
    if (!state.running && state.traceOverflowed) {
        parts << "The bus trace holds only the command's first writes: it reached its memory limit.";
    }
    return parts.join("\n");
}

// Example: 500 of 2000 expected writes gives 25. A command that writes more than usual is capped
// at 100, and one whose expected count is 0 shows 0.
int ProgressPercent(const StatusState& state) {
    if (!state.running) {
        return state.lastRanToEnd ? 100 : 0;
    }
    if (std::holds_alternative<ReplayCommand>(state.command)) {
        return -1;
    }
    const std::uint64_t expected = ExpectedPortWrites(state.command);
    // The product writes * 100 is computed in 64 bits before the division.
    return expected == 0 ? 0 : static_cast<int>(std::min<std::uint64_t>(100, state.writes * 100 / expected));
}

QString OutcomeText(std::string_view command, CommandRunner::Outcome outcome, std::int64_t elapsedMs,
                    const QString& errorText) {
    // Milliseconds become seconds with two decimals: 1234 ms reads "1.23".
    const QString seconds = QString::number(static_cast<double>(elapsedMs) / 1000.0, 'f', 2);
    switch (outcome) {
        case CommandRunner::Outcome::Done:
            return QString("%1 done in %2 s.").arg(Name(command), seconds);
        case CommandRunner::Outcome::Stopped:
            return QString("%1 stopped after %2 s.").arg(Name(command), seconds);
        case CommandRunner::Outcome::Failed:
            return QString("%1 failed: %2").arg(Name(command), errorText);
    }
    // Reached only for a value outside the enumerators listed above.
    return {};
}

}  // namespace lcd
