// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace lcd {

class Dialogs;

// The picture-file open dialog: keeps the last chosen file name; a cancel keeps the earlier one.
class TOpenPictureDialog {
  public:
    QString FileName;
    bool Execute(Dialogs& dialogs);
};

}  // namespace lcd
