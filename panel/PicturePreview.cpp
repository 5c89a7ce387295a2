// SPDX-License-Identifier: GPL-3.0-or-later
#include "PicturePreview.h"

#include <QPainter>

#include "VirtualDisplay.h"

namespace lcd {
// pages_ is declared before image_, so it is already zeroed when ModulePicture reads it.
PicturePreview::PicturePreview(QWidget* parent) : QWidget(parent), image_(ModulePicture(pages_)) {
    setObjectName("PicturePreview");
    // The screen at Scale, plus one bezel on each side.
    setFixedSize(DisplayColumns * Scale + 2 * VirtualDisplay::Bezel,
                 DisplayRows * Scale + 2 * VirtualDisplay::Bezel);
    setToolTip(tr("What the module will show"));
}

void PicturePreview::Show(const PageBuffer& pages) {
    pages_ = pages;
    image_ = ModulePicture(pages_);
    update();
}

QImage PicturePreview::Image() const {
    // FastTransformation repeats pixels, so each dot becomes a sharp 2 x 2 block.
    return image_.scaled(image_.size() * Scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QRect PicturePreview::Screen() const {
    return {VirtualDisplay::Bezel, VirtualDisplay::Bezel, DisplayColumns * Scale, DisplayRows * Scale};
}

void PicturePreview::paintEvent(QPaintEvent*) {
    ++repaints_;
    QPainter painter(this);
    painter.fillRect(rect(), BezelColour());
    // drawImage stretches the 128 x 64 image into the Scale-sized screen rectangle.
    painter.drawImage(Screen(), image_);
}

}  // namespace lcd
