// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureExport.h"

#include <QFile>
#include <exception>
#include <string>

#include "Dialogs.h"
#include "drawing/PictureFiles.h"

namespace lcd {

QString PictureFileFilters() {
    return "One-bit bitmaps for Show BMP (*.bmp);;PNG images (*.png);;PBM images (*.pbm);;"
           "X bitmaps (*.xbm);;C headers for firmware (*.h);;C sources for firmware (*.c)";
}

namespace {

// Where the person chose to save, in the file system's encoding; empty when they cancelled.
std::string AskSavePath(Dialogs& dialogs, const QString& suggestedName) {
    return QFile::encodeName(dialogs.SaveFileName("Save picture", suggestedName, PictureFileFilters()))
        .toStdString();
}

void SaveShowingFailure(Dialogs& dialogs, const std::string& path, const PageBuffer& pages) {
    try {
        SavePictureFile(path, pages);
    } catch (const std::exception& error) {
        dialogs.ShowException(QString::fromUtf8(error.what()));
    }
}

}  // namespace

void ExportPicture(Dialogs& dialogs, const QString& suggestedName, const PageBuffer& pages) {
    if (const std::string path = AskSavePath(dialogs, suggestedName); !path.empty()) {
        SaveShowingFailure(dialogs, path, pages);
    }
}

MovingPictureSaver::MovingPictureSaver(Dialogs& dialogs, QObject* parent)
    : QObject(parent), dialogs_(dialogs), worker_([this](const Job& job) { SaveEveryFrame(job); }) {}

MovingPictureSaver::~MovingPictureSaver() {
    abandon_.request_stop();
}

void MovingPictureSaver::Save(const QString& suggestedName, const PageBuffer& shown,
                              std::shared_ptr<const PictureFileBytes> file, const PictureOptions& options) {
    const std::string path = AskSavePath(dialogs_, suggestedName);
    if (path.empty()) {
        return;
    }
    if (!HoldsAnimation(path)) {
        SaveShowingFailure(dialogs_, path, shown);
        emit Finished();
        return;
    }
    busy_ = true;
    worker_.Ask(Job{path, std::move(file), options, shown});
}

void MovingPictureSaver::SaveEveryFrame(const Job& job) {
    QString failure;
    try {
        if (const auto frames = EveryFrameOfAMovingPicture(job.file, job.options, abandon_.get_token())) {
            SaveAnimationFile(job.path, *frames);
        } else {
            SavePictureFile(job.path, job.shown);
        }
    } catch (const FramesAbandoned&) {
        return;  // the saver is going: nobody waits for the result
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    {
        const std::lock_guard lock(resultMutex_);
        failure_ = failure;
    }
    QMetaObject::invokeMethod(this, "Deliver", Qt::QueuedConnection);
}

void MovingPictureSaver::Deliver() {
    std::optional<QString> failure;
    {
        const std::lock_guard lock(resultMutex_);
        failure.swap(failure_);
    }
    if (!failure) {
        return;
    }
    busy_ = false;
    if (!failure->isEmpty()) {
        dialogs_.ShowException(*failure);
    }
    emit Finished();
}

}  // namespace lcd
