// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureExport.h"

#include <QStringList>

#include <QFile>
#include <exception>
#include <string>

#include "Dialogs.h"
#include "picture/PictureError.h"
#include "picture/PictureFiles.h"
#include "picture/PictureFormats.h"

namespace lcd {

// Each format becomes "description (*extension)", and the filters are joined with ";;", the
// separator Qt's file dialogs split on; the order follows PictureFormats().
QString PictureFileFilters() {
    QStringList filters;
    for (const PictureFormat* format : PictureFormats()) {
        filters << QString::fromUtf8(format->description.data(),
                                     static_cast<qsizetype>(format->description.size())) +
                       " (*" +
                       QString::fromUtf8(format->extension.data(),
                                         static_cast<qsizetype>(format->extension.size())) +
                       ")";
    }
    return filters.join(";;");
}

namespace {

// Where the person chose to save, in the file system's encoding; empty when they cancelled.
std::string AskSavePath(Dialogs& dialogs, const QString& suggestedName) {
    // An empty result is what the callers take to mean that the person cancelled.
    return QFile::encodeName(dialogs.SaveFileName("Save picture", suggestedName, PictureFileFilters()))
        .toStdString();
}

// False, having shown why, when the save failed.
bool SaveShowingFailure(Dialogs& dialogs, const std::string& path, const PageBuffer& pages, CanvasSize size) {
    // The exception is caught and shown here, so callers only see a bool.
    try {
        SavePictureFile(path, pages, {}, size);
    } catch (const std::exception& error) {
        dialogs.ShowException(QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

}  // namespace

// Because of the short-circuit, nothing is saved when the path is empty; the saved path comes back
// decoded to a QString, or an empty string when cancelled or failed.
QString ExportPicture(Dialogs& dialogs, const QString& suggestedName, const PageBuffer& pages,
                      CanvasSize size) {
    const std::string path = AskSavePath(dialogs, suggestedName);
    if (path.empty() || !SaveShowingFailure(dialogs, path, pages, size)) {
        return {};
    }
    return QFile::decodeName(path.c_str());
}

// Each job runs SaveEveryFrame on the worker and puts its Ending into endings_, whose callback is
// Deliver.
MovingPictureSaver::MovingPictureSaver(Dialogs& dialogs, QObject* parent)
    : QObject(parent),
      dialogs_(dialogs),
      worker_([this](const Job& job) { endings_.Put(SaveEveryFrame(job)); }) {}

// worker_ is the last member declared, so it is destroyed first, and only after this stop request
// has reached any running job.
MovingPictureSaver::~MovingPictureSaver() {
    abandon_.request_stop();
}

void MovingPictureSaver::Save(const QString& suggestedName, const PageBuffer& shown,
                              std::shared_ptr<const PictureFileBytes> file, const PictureOptions& options) {
    // This save's own, from the moment it is asked for.
    abandon_ = std::stop_source();
    const std::string path = AskSavePath(dialogs_, suggestedName);
    if (path.empty()) {
        return;
    }
    // Any format that holds no animation gets the shown frame at once, on the calling thread;
    // Finished follows even after a failure, since the failure was already shown.
    if (!HoldsAnimation(path)) {
        if (SaveShowingFailure(dialogs_, path, shown, options.geometry.canvas)) {
            emit Saved(QFile::decodeName(path.c_str()));
        }
        emit Finished();
        return;
    }
    // ++saves_ numbers the job, so Deliver can tell whether an ending belongs to the newest save;
    // savingTo_ is kept for the Saved signal.
    busy_ = true;
    savingTo_ = QFile::decodeName(path.c_str());
    worker_.Ask(Job{path, std::move(file), options, shown, abandon_.get_token(), ++saves_});
}

// busy_ is cleared at once instead of waiting for Abandoned, so the saver counts as free straight
// away.
void MovingPictureSaver::Abandon() {
    abandon_.request_stop();
    busy_ = false;
}

MovingPictureSaver::Ending MovingPictureSaver::SaveEveryFrame(const Job& job) {
    // Starts as "written": no failure and not abandoned, tagged with the job's number.
    Ending ending{{}, false, job.number};
    try {
        const auto frames = EveryFrameOfAMovingPicture(job.file, job.options, job.abandoned);
        // The last moment to give up: once the file is being written it is written whole.
        if (job.abandoned.stop_requested()) {
            throw FramesAbandoned();
        }
        // When no frame list comes back, the shown frame is saved alone.
        if (frames) {
            SaveAnimationFile(job.path, *frames);
        } else {
            SavePictureFile(job.path, job.shown);
        }
    } catch (const FramesAbandoned&) {
        ending.abandoned = true;
    } catch (const std::exception& error) {
        ending.failure = QString::fromUtf8(error.what());
    }
    return ending;
}

void MovingPictureSaver::Deliver(const Ending& ending) {
    if (ending.abandoned) {
        // A save asked for since (the dialog opened again) is still under way.
        busy_ = busy_ && ending.number != saves_;
        emit Abandoned();
        return;
    }
    // A written or failed ending always ends the busy state.
    busy_ = false;
    if (ending.failure.isEmpty()) {
        emit Saved(savingTo_);
    } else {
        dialogs_.ShowException(ending.failure);
    }
    emit Finished();
}

}  // namespace lcd
