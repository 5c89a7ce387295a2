// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureExport.h"

#include <QFile>
#include <exception>
#include <functional>
#include <string>

#include "Dialogs.h"
#include "drawing/PictureFiles.h"

namespace lcd {

QString PictureFileFilters() {
    return "One-bit bitmaps for Show BMP (*.bmp);;PNG images (*.png);;PBM images (*.pbm);;"
           "X bitmaps (*.xbm);;C headers for firmware (*.h);;C sources for firmware (*.c)";
}

namespace {

// Asks where to save, then saves there; a failure is shown with its reason.
void AskAndSave(Dialogs& dialogs, const QString& suggestedName,
                const std::function<void(const std::string& path)>& save) {
    const QString path = dialogs.SaveFileName("Save picture", suggestedName, PictureFileFilters());
    if (path.isEmpty()) {
        return;
    }
    try {
        save(QFile::encodeName(path).toStdString());
    } catch (const std::exception& error) {
        dialogs.ShowException(QString::fromUtf8(error.what()));
    }
}

}  // namespace

void ExportPicture(Dialogs& dialogs, const QString& suggestedName, const PageBuffer& pages) {
    AskAndSave(dialogs, suggestedName, [&pages](const std::string& path) { SavePictureFile(path, pages); });
}

void ExportMovingPicture(Dialogs& dialogs, const QString& suggestedName, const PageBuffer& shown,
                         std::shared_ptr<const PictureFileBytes> file, const PictureOptions& options) {
    AskAndSave(dialogs, suggestedName, [&](const std::string& path) {
        if (HoldsAnimation(path)) {
            if (const auto frames = EveryFrameOfAMovingPicture(std::move(file), options)) {
                SaveAnimationFile(path, *frames);
                return;
            }
        }
        SavePictureFile(path, shown);
    });
}

}  // namespace lcd
