// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "CommandRunner.h"
#include "session/CommandRequest.h"

namespace lcd {

// All the status line tells, gathered by the window at each update.
struct StatusState {
    QString portDescription;  // which port and how ("port at 0xd010 through /dev/parport1"); empty while none
                              // is open
    CommandRequest command;   // the running command, or the last one
    bool running = false;
    std::uint64_t writes = 0;  // port writes since the command started
    int testPage = -1;         // where a running Test is, counted from 0; -1 before its first step
    int testStep = -1;
    QString lastOutcome;  // how the last command ended; empty before the first
    bool lastRanToEnd = false;
    QString bitmapNote;     // why the display will not show the previewed bitmap as the window does
    QString timingVerdict;  // empty when every timing held
    // The virtual module's display is off after a command of ours (never switched on, or power-cycled).
    bool displayOff = false;
    QString savedFile;  // the name of the file the module's menu saved last, since the last command began
    bool traceOverflowed = false;
    int wiringCheckStep = -1;  // the step a running wiring check shows, counted from 0; -1 before the first
    QString wiringFault;       // the fault the virtual module is wired with; empty when wired correctly
    // What the last capture replayed showed (ShortSummaryLines): its timing verdict stands in for the
    // Delay's, which says nothing about a capture.
    QStringList captureSummary;
    // A running play's frames so far (Session::PlayCounts), and the last play's summary line.
    std::uint64_t framesSent = 0;
    std::uint64_t framesDropped = 0;
    QString playSummary;
};

// The status line: the port and the command on the first line, then one line for each thing worth
// knowing. What the module saw is told only between commands, when it is complete.
QString StatusText(const StatusState& state);

// The progress bar's value: a running command's share of its usual writes (0 when that varies), 100 after
// a command that ran to its end, 0 otherwise; -1 while a capture is replayed, whose length is known only
// at its end (a busy bar).
int ProgressPercent(const StatusState& state);

// How a command ended, for the status line.
QString OutcomeText(std::string_view command, CommandRunner::Outcome outcome, std::int64_t elapsedMs,
                    const QString& errorText);

}  // namespace lcd
