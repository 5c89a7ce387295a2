// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureExport.h"

#include <QStringList>

#include "picture/PictureFormats.h"

#include <QFile>
#include <exception>
#include <string>

#include "Dialogs.h"
#include "picture/PictureFiles.h"

namespace lcd {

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
    return QFile::encodeName(dialogs.SaveFileName("Save picture", suggestedName, PictureFileFilters()))
        .toStdString();
}

// False, having shown why, when the save failed.
bool SaveShowingFailure(Dialogs& dialogs, const std::string& path, const PageBuffer& pages) {
    try {
        SavePictureFile(path, pages);
    } catch (const std::exception& error) {
        dialogs.ShowException(QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

}  // namespace

QString ExportPicture(Dialogs& dialogs, const QString& suggestedName, const PageBuffer& pages) {
    const std::string path = AskSavePath(dialogs, suggestedName);
    if (path.empty() || !SaveShowingFailure(dialogs, path, pages)) {
        return {};
    }
    return QFile::decodeName(path.c_str());
}

MovingPictureSaver::MovingPictureSaver(Dialogs& dialogs, QObject* parent)
    : QObject(parent), dialogs_(dialogs), worker_([this](const Job& job) {
          if (std::optional<QString> failure = SaveEveryFrame(job)) {
              ended_.Put(*failure);
          }
      }) {}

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
        if (SaveShowingFailure(dialogs_, path, shown)) {
            emit Saved(QFile::decodeName(path.c_str()));
        }
        emit Finished();
        return;
    }
    busy_ = true;
    savingTo_ = QFile::decodeName(path.c_str());
    worker_.Ask(Job{path, std::move(file), options, shown});
}

std::optional<QString> MovingPictureSaver::SaveEveryFrame(const Job& job) {
    try {
        if (const auto frames = EveryFrameOfAMovingPicture(job.file, job.options, abandon_.get_token())) {
            SaveAnimationFile(job.path, *frames);
        } else {
            SavePictureFile(job.path, job.shown);
        }
    } catch (const FramesAbandoned&) {
        return std::nullopt;  // the saver is going: nobody waits for the result
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

void MovingPictureSaver::Ended(const QString& failure) {
    busy_ = false;
    if (failure.isEmpty()) {
        emit Saved(savingTo_);
    } else {
        dialogs_.ShowException(failure);
    }
    emit Finished();
}

}  // namespace lcd
