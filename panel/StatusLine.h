#pragma once

#include <QString>
#include <cstdint>

#include "CommandRunner.h"
#include "commands/Commands.h"

namespace lcd {

// All the status line tells, gathered by the window at each update.
struct StatusState {
    QString portOpenedThrough;  // how the port was opened ("/dev/parport0"); empty while none is open
    CommandKind command = CommandKind::InitializeLCD;
    bool running = false;
    std::uint64_t writes = 0;  // port writes since the command started
    int testPage = -1;         // where a running Test is, counted from 0; -1 before its first step
    int testStep = -1;
    QString lastOutcome;  // how the last command ended; empty before the first
    bool lastRanToEnd = false;
    QString bitmapNote;     // why the display will not show the previewed bitmap as the window does
    QString timingVerdict;  // empty when every timing held
    bool traceOverflowed = false;
};

// The status line: the port and the command on the first line, then one line for each thing worth
// knowing. What the module saw is told only between commands, when it is complete.
QString StatusText(const StatusState& state);

// The progress bar's value: a running command's share of its usual writes (0 when that varies), 100 after
// a command that ran to its end, 0 otherwise.
int ProgressPercent(const StatusState& state);

// How a command ended, for the status line.
QString OutcomeText(CommandKind command, CommandRunner::Outcome outcome, std::int64_t elapsedMs,
                    const QString& errorText);

}  // namespace lcd
