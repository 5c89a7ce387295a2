// SPDX-License-Identifier: GPL-3.0-or-later
#include "BitmapPreview.h"

namespace lcd {

// Starts hidden and zero-sized; mouse events pass through it to the window underneath.
PreviewLabel::PreviewLabel(QWidget* window, const QPoint& place) : QLabel(window) {
    setObjectName("BitmapPreview");
    setGeometry(QRect(place, QSize(0, 0)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void PreviewLabel::Show(const PreviewedBitmap& bitmap) {
    setPixmap(QPixmap::fromImage(bitmap.image));
    resize(bitmap.image.size());
    show();
    // Lowered after show, so the preview stays beneath its sibling controls.
    lower();
}

}  // namespace lcd
