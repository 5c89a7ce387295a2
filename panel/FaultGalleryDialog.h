// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <vector>

#include "gallery/FaultGallery.h"

namespace lcd {

// "Which fault matches my display?": the last command as each wiring shows it, the correct wiring first,
// faults with the same picture together with what would tell them apart. Each fault's name is a button
// that chooses it for the virtual module.
class FaultGalleryDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int PictureScale = 2;

    FaultGalleryDialog(const QString& commandName, const std::vector<GalleryEntry>& entries, QWidget* parent);

  signals:
    void FaultChosen(lcd::WiringFault fault);
};

}  // namespace lcd
