#pragma once

#include <QImage>
#include <QLabel>
#include <QSize>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

namespace lcd {

// What Show BMP shows in the window: the file as the platform's bitmap reader sees it, and a note on why
// the display will not show the same (empty when it will).
struct PreviewedBitmap {
    QImage image;
    QString note;
};

// Whether the file starts as a bitmap the reader takes, looked at without decoding the picture, so the
// window's thread can ask at once. False when the name is empty, the file is not a regular file (a pipe or
// a device could block for good) or it does not start as a bitmap.
bool HasBitmapHeader(const QString& fileName);

// Decodes a bitmap for the preview, with the BMP format forced, and keeps only its top-left part of the
// given size, which is all the window can show. Nothing when the file cannot be opened as a regular file
// or is not a bitmap the reader takes. Decoding a large picture takes long: this is for the command
// thread, never the window's.
std::optional<PreviewedBitmap> ReadBitmapPreview(const QString& fileName, const QSize& shown);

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
