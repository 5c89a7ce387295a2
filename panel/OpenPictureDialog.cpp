// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenPictureDialog.h"

#include "Dialogs.h"

namespace lcd {

bool TOpenPictureDialog::Execute(Dialogs& dialogs) {
    const QString chosen =
        dialogs.OpenFileName(FileName, {QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("All files (*)")});
    // An empty name is the dialog's cancel: FileName keeps the earlier choice and Execute returns
    // false.
    if (chosen.isEmpty()) {
        return false;
    }
    FileName = chosen;
    return true;
}

}  // namespace lcd
