// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureExport.h"

#include <QFile>
#include <exception>

#include "Dialogs.h"
#include "drawing/PictureFiles.h"

namespace lcd {

QString PictureFileFilters() {
    return "One-bit bitmaps for Show BMP (*.bmp);;PNG images (*.png);;PBM images (*.pbm);;"
           "X bitmaps (*.xbm);;C headers for firmware (*.h);;C sources for firmware (*.c)";
}

void ExportPicture(Dialogs& dialogs, const QString& suggestedName, const PageBuffer& pages) {
    const QString path = dialogs.SaveFileName("Save picture", suggestedName, PictureFileFilters());
    if (path.isEmpty()) {
        return;
    }
    try {
        SavePictureFile(QFile::encodeName(path).toStdString(), pages);
    } catch (const std::exception& error) {
        dialogs.ShowException(QString::fromUtf8(error.what()));
    }
}

}  // namespace lcd
