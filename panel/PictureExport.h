// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "display/PageBuffer.h"

namespace lcd {

class Dialogs;

// Every format a display picture is saved in (drawing/PictureFiles), as a save dialog's filters: the
// bitmap Show BMP reads first, then PNG, PBM, X bitmap and the C arrays for firmware.
QString PictureFileFilters();

// Asks where to save the picture, then saves it in the format the name's extension chooses, whole or not
// at all. A failure, a name with an unknown extension included, is shown with its reason.
void ExportPicture(Dialogs& dialogs, const QString& suggestedName, const PageBuffer& pages);

}  // namespace lcd
