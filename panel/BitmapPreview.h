// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QLabel>
#include <QString>
#include <memory>
#include <mutex>

namespace lcd {

// What Show BMP shows in the window: the part of the picture there is room for (drawing/BitmapToShow.h
// reads it), and a note on why the display will not show the same (empty when it will).
struct PreviewedBitmap {
    QImage image;
    QString note;
    bool otherSizeOrDepth = false;  // the note is about a size or depth that Picture from file... fits
};

// Hands the preview from the command thread that decoded it to the window's thread.
class PreviewHandOff {
  public:
    void Put(PreviewedBitmap bitmap) {
        const std::lock_guard lock(mutex_);
        pending_ = std::make_unique<PreviewedBitmap>(std::move(bitmap));
    }
    // The preview put last, or null when there is none waiting.
    std::unique_ptr<PreviewedBitmap> Take() {
        const std::lock_guard lock(mutex_);
        return std::move(pending_);
    }

  private:
    std::mutex mutex_;
    std::unique_ptr<PreviewedBitmap> pending_;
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
