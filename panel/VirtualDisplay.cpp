// SPDX-License-Identifier: GPL-3.0-or-later
#include "VirtualDisplay.h"

#include <QContextMenuEvent>
#include <QPainter>

#include "module/ModuleModel.h"

namespace lcd {
namespace {

// A yellow-green STN panel: dark dots on a lit background.
const QColor Background(0x9F, 0xC0, 0x3A);
const QColor DotOn(0x1E, 0x2A, 0x14);
const QColor DotOff(0x93, 0xB3, 0x36);

constexpr int PollMilliseconds = 16;  // about 60 looks a second; a repaint only when the module changed

}  // namespace

QImage ModulePicture(const PageBuffer& dots, int scale) {
    QImage image(DisplayColumns, DisplayRows, QImage::Format_RGB32);
    for (int y = 0; y < DisplayRows; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < DisplayColumns; ++x) {
            // Dots are stored by page: each byte holds 8 rows of one column, lowest bit on top.
            // For x 5, y 13 the byte is (13 / 8) * 128 + 5 = 133 and the bit is 13 % 8 = 5.
            const bool on = (dots[static_cast<std::size_t>((y / 8) * DisplayColumns + x)] >> (y % 8)) & 0x01;
            line[x] = (on ? DotOn : DotOff).rgb();
        }
    }
    // Scaling uses FastTransformation, so each dot becomes a sharp square of scale by scale
    // pixels.
    return scale == 1 ? image
                      : image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QColor BezelColour() {
    return {0x2B, 0x2B, 0x2B};
}

VirtualDisplay::VirtualDisplay(const ModuleModel& model, QWidget* parent)
    : QWidget(parent), model_(model), image_(DisplayColumns, DisplayRows, QImage::Format_RGB32) {
    setFixedSize(DisplayColumns * Scale + 2 * Bezel, DisplayRows * Scale + 2 * Bezel);
    setToolTip(tr("The virtual module: what the two controllers show after the port writes"));
    connect(&poll_, &QTimer::timeout, this, &VirtualDisplay::Refresh);
    poll_.start(PollMilliseconds);
    Refresh();
}

void VirtualDisplay::Refresh() {
    // The counter alone is compared first; the snapshot and picture are rebuilt only when it has
    // moved.
    if (model_.ChangeCount() == shownChange_) {
        return;
    }
    const ModuleSnapshot snapshot = model_.Snapshot();
    shownChange_ = snapshot.changeCount;
    for (std::size_t half = 0; half < halfOn_.size(); ++half) {
        // Each controller's on state is kept so paintEvent can mark the half that is switched off.
        halfOn_[half] = snapshot.controllers[half].displayOn;
    }
    image_ = ModulePicture(snapshot.VisiblePages());
    update();
}

QImage VirtualDisplay::Image(int scale) const {
    return scale == 1 ? image_
                      : image_.scaled(image_.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void VirtualDisplay::paintEvent(QPaintEvent*) {
    ++repaints_;
    QPainter painter(this);
    painter.fillRect(rect(), BezelColour());
    const QRect screen(Bezel, Bezel, DisplayColumns * Scale, DisplayRows * Scale);
    painter.fillRect(screen, Background);
    painter.drawImage(screen, image_);
    // A half that is switched off shows nothing, which looks the same as a blank one: say which it is.
    painter.setPen(DotOff.darker(130));
    for (std::size_t half = 0; half < halfOn_.size(); ++half) {
        if (!halfOn_[half]) {
            // With Scale 2 the screen is 256 wide: half 0 starts at the screen's left and half 1
            // is 128 pixels to its right.
            const QRect area(screen.x() + static_cast<int>(half) * screen.width() / 2, screen.y(),
                             screen.width() / 2, screen.height());
            painter.drawText(area, Qt::AlignCenter, tr("display off"));
        }
    }
}

void VirtualDisplay::contextMenuEvent(QContextMenuEvent* event) {
    emit ContextMenuAsked(event->globalPos());
}

}  // namespace lcd
