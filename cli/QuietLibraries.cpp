// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuietLibraries.h"

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace lcd::cli {
namespace {

// Standard error as it was when lcdctl started, for the one Qt message that must be said even while
// standard error is muted.
int& RealStandardError() {
    static int descriptor = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    return descriptor;
}

void SayOnlyFatalMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg || RealStandardError() < 0) {
        return;
    }
    const QByteArray line = "lcdctl: " + message.toLocal8Bit() + "\n";
    [[maybe_unused]] const ssize_t written =
        ::write(RealStandardError(), line.constData(), static_cast<std::size_t>(line.size()));
}

}  // namespace

void KeepQtMessagesOff() {
    RealStandardError();
    qInstallMessageHandler(SayOnlyFatalMessages);
}

StandardErrorMuted::StandardErrorMuted() : saved_(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0)) {
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && nowhere >= 0) {
        ::dup2(nowhere, STDERR_FILENO);
    }
    if (nowhere >= 0) {
        ::close(nowhere);
    }
}

StandardErrorMuted::~StandardErrorMuted() {
    if (saved_ >= 0) {
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
}

}  // namespace lcd::cli
