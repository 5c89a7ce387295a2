// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandRunner.h"

#include "session/Session.h"

namespace lcd {

CommandRunner::CommandRunner(Session& session, QObject* parent) : QObject(parent), session_(session) {}

CommandRunner::~CommandRunner() {
    StopAndWait();
}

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
    const quint64 generation = ++generation_;
    thread_ = std::thread([this, generation, request = std::move(request)] {
        RunReport report = session_.Run(request, *this);
        {
            const std::lock_guard lock(reportMutex_);
            report_ = Report{generation, std::move(report)};
        }
        QMetaObject::invokeMethod(this, "DeliverReport", Qt::QueuedConnection);
    });
    return true;
}

void CommandRunner::BitmapRead(const BitmapToShow& bitmap) {
    preview_.Put(
        PreviewedBitmap{bitmap.preview, QString::fromStdString(bitmap.note), bitmap.otherSizeOrDepth});
    QMetaObject::invokeMethod(this, "DeliverPreview", Qt::QueuedConnection);
}

void CommandRunner::RequestStop() {
    session_.RequestStop();
}

void CommandRunner::DeliverReport() {
    std::optional<Report> delivered;
    {
        const std::lock_guard lock(reportMutex_);
        delivered.swap(report_);
    }
    if (!delivered || delivered->generation != generation_ || !running_) {
        return;  // already ended by StopAndWait
    }
    thread_.join();
    running_ = false;
    emit Finished(delivered->report);
}

void CommandRunner::StopAndWait() {
    session_.RequestStop();
    if (thread_.joinable()) {
        thread_.join();
    }
    running_ = false;
}

}  // namespace lcd
