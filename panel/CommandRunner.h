// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QObject>
#include <atomic>
#include <memory>
#include <thread>

#include "BitmapPreview.h"
#include "HandOff.h"
#include "session/CommandEvents.h"
#include "session/CommandRequest.h"
#include "session/RunReport.h"

namespace lcd {

class Session;

// Runs the session's commands one at a time on a thread of their own, so the window keeps repainting and
// can offer Stop. The report comes back to the window's thread through Finished. Nothing on the command
// thread touches a widget: what a command tells on the way (the wiring check's step) is kept here for the
// window to read, and Show BMP's preview, decoded on the command thread, is handed over as the report is.
class CommandRunner : public QObject, private CommandEvents {
    Q_OBJECT
  public:
    using Outcome = RunOutcome;

    explicit CommandRunner(Session& session, QObject* parent = nullptr);
    ~CommandRunner() override;

    // Starts the command unless one is running; returns whether it started.
    bool Start(CommandRequest request);
    // Asks the running command to stop; it ends at once, leaving the bus clean.
    void RequestStop();
    // Stops the running command, if any, and waits for its thread (for closing the window).
    void StopAndWait();
    bool IsRunning() const { return running_; }
    // The step a running wiring check shows, counted from 0; -1 before its first.
    int WiringCheckStep() const { return wiringCheckStep_; }

  signals:
    void Finished(const lcd::RunReport& report);
    // On the window's thread: Show BMP's preview, decoded on the command thread.
    void BitmapPreviewReady(const lcd::PreviewedBitmap& bitmap);

  private:
    struct Report {
        quint64 generation;
        RunReport report;
    };

    void WiringCheckStepShown(std::size_t step) override { wiringCheckStep_ = static_cast<int>(step); }
    void BitmapRead(const BitmapToShow& bitmap) override;
    void Deliver(Report report);

    Session& session_;
    HandOff<Report> reports_{[this](Report report) { Deliver(std::move(report)); }};
    HandOff<PreviewedBitmap> previews_{[this](PreviewedBitmap bitmap) { emit BitmapPreviewReady(bitmap); }};
    std::atomic<int> wiringCheckStep_{-1};
    bool running_ = false;
    quint64 generation_ = 0;  // tells a late report of an abandoned command from the current one
    std::thread thread_;      // last: it is joined before the hand-offs go
};

}  // namespace lcd

Q_DECLARE_METATYPE(lcd::RunOutcome)
Q_DECLARE_METATYPE(lcd::PreviewedBitmap)
