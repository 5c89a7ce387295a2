#include "BitmapPreview.h"

#include <memory>

namespace lcd {

PreviewLabel::PreviewLabel(QWidget* window, const QPoint& place) : QLabel(window) {
    setObjectName("BitmapPreview");
    setGeometry(QRect(place, QSize(0, 0)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void PreviewLabel::Deliver(PreviewedBitmap bitmap) {
    handOff_.Put(std::move(bitmap));
    QMetaObject::invokeMethod(this, "ShowDelivered", Qt::QueuedConnection);
}

void PreviewLabel::ShowDelivered() {
    const std::unique_ptr<PreviewedBitmap> bitmap = handOff_.Take();
    if (!bitmap) {
        return;
    }
    setPixmap(QPixmap::fromImage(bitmap->image));
    resize(bitmap->image.size());
    show();
    lower();
    emit Shown(bitmap->note);
}

}  // namespace lcd
