#pragma once

#include <QImage>
#include <QString>

#include "display/PageBuffer.h"

namespace lcd {

// The 128 x 64 picture itself, one bit a pixel: a lit pixel black, the rest white, as Show BMP reads it.
QImage PictureImage(const PageBuffer& pages);

// The saves of the Module menu. Each writes exactly the chosen file, whole or not at all, and throws
// std::runtime_error naming the file and the reason when it cannot.

// The picture as a one-bit bitmap in the layout Show BMP reads when the name ends in ".bmp" (any case),
// otherwise as a PNG of the same one-bit picture.
void SavePicture(const QString& path, const PageBuffer& pages);

// An image as a PNG (the display as seen, enlarged).
void SavePng(const QString& path, const QImage& image);

}  // namespace lcd
