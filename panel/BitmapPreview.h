// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QLabel>
#include <QString>

namespace lcd {

// What Show BMP shows in the window: the part of the picture there is room for (picture/BitmapToShow.h
// reads it), and a note on why the display will not show the same (empty when it will).
struct PreviewedBitmap {
    QImage image;
    QString note;
    bool otherSizeOrDepth = false;  // the note is about a size or depth that Picture from file... fits
};

// Where Show BMP's preview shows: painted on the window under every control, so each control keeps its own
// clicks.
class PreviewLabel : public QLabel {
    Q_OBJECT
  public:
    PreviewLabel(QWidget* window, const QPoint& place);
    void Show(const PreviewedBitmap& bitmap);
};

}  // namespace lcd
