// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

#include "display/PageBuffer.h"
#include "drawing/PictureFrames.h"
#include "drawing/PictureOptions.h"

namespace lcd {

class Dialogs;

// Every format a display picture is saved in (drawing/PictureFiles), as a save dialog's filters: the
// bitmap Show BMP reads first, then PNG, PBM, X bitmap and the C arrays for firmware.
QString PictureFileFilters();

// Asks where to save the picture, then saves it in the format the name's extension chooses, whole or not
// at all. A failure, a name with an unknown extension included, is shown with its reason.
void ExportPicture(Dialogs& dialogs, const QString& suggestedName, const PageBuffer& pages);

// The same for a moving picture: a C array (.h, .c) keeps every frame, each made with the options; any
// other format takes the frame shown.
void ExportMovingPicture(Dialogs& dialogs, const QString& suggestedName, const PageBuffer& shown,
                         std::shared_ptr<const PictureFileBytes> file, const PictureOptions& options);

}  // namespace lcd
