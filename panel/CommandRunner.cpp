// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandRunner.h"

#include "session/Session.h"

namespace lcd {

CommandRunner::CommandRunner(Session& session, QObject* parent) : QObject(parent), session_(session) {}

CommandRunner::~CommandRunner() {
    StopAndWait();
}

// Refuses while a command runs. Any earlier thread is joined before thread_ is reassigned, since
// assigning to a joinable std::thread terminates.
bool CommandRunner::Start(CommandRequest request) {
    if (running_) {
        return false;
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    session_.Stop().Clear();
    wiringCheckStep_ = -1;
    running_ = true;
    // The new generation is taken before the thread starts and is captured by it, so Deliver can
    // tell this command's report from an abandoned one.
    const quint64 generation = ++generation_;
    thread_ = std::thread([this, generation, request = std::move(request)] {
        // The report reaches Deliver through the HandOff rather than directly on this thread.
        // Putting it is the thread's last act.
        reports_.Put(Report{generation, session_.Run(request, *this)});
    });
    return true;
}

void CommandRunner::BitmapRead(const BitmapToShow& bitmap) {
    previews_.Put(
        PreviewedBitmap{bitmap.preview, QString::fromStdString(bitmap.note), bitmap.otherSizeOrDepth});
}

void CommandRunner::RequestStop() {
    session_.RequestStop();
}

void CommandRunner::Deliver(Report report) {
    // Drops a report whose generation is stale, or one that arrives after StopAndWait has already
    // joined the thread and cleared running_.
    if (report.generation != generation_ || !running_) {
        return;  // already ended by StopAndWait
    }
    thread_.join();
    running_ = false;
    emit Finished(report.report);
}

void CommandRunner::StopAndWait() {
    session_.RequestStop();
    if (thread_.joinable()) {
        thread_.join();
    }
    running_ = false;
}

}  // namespace lcd
