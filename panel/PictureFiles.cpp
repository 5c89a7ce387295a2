/*
 * Turns the display's page buffer into files: a one-bit QImage, a BMP made by MakeBMPFile, or a
 * PNG. Every format is first built in memory and then written with SaveFileAtomically. A PNG that
 * cannot be encoded throws std::runtime_error naming the path, so each save either writes the
 * whole file or throws.
 */
#include "PictureFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <stdexcept>
#include <string_view>

#include "drawing/BitmapExport.h"
#include "files/SaveFile.h"

namespace lcd {
namespace {

// QFile::encodeName gives the path in the file system's local encoding, which is what the
// std::string file calls take.
std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Encoded in memory first, so that only the atomic save touches the disk.
QByteArray PngBytes(const QImage& image, const QString& path) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        throw std::runtime_error("Could not save '" + LocalPath(path) +
                                 "': the picture could not be made a PNG");
    }
    return bytes;
}

}  // namespace

QImage PictureImage(const PageBuffer& pages) {
    QImage image(DisplayColumns, DisplayRows, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < DisplayRows; ++y) {
        for (int x = 0; x < DisplayColumns; ++x) {
            // Each byte holds eight rows of one column, lowest bit on top; pixel (5, 10) is bit 10
            // % 8 = 2 of byte (10 / 8) * DisplayColumns + 5.
            const bool lit = (pages[static_cast<std::size_t>((y / 8) * DisplayColumns + x)] >> (y % 8)) & 1;
            // Colour table index 0 is black, so a lit dot gets index 0.
            image.setPixel(x, y, lit ? 0 : 1);
        }
    }
    return image;
}

void SavePicture(const QString& path, const PageBuffer& pages) {
    // Only a ".bmp" ending, in any case, picks the BMP layout; every other name is written as a
    // PNG.
    if (path.endsWith(".bmp", Qt::CaseInsensitive)) {
        const BMPFileBuffer file = MakeBMPFile(pages);
        SaveFileAtomically(LocalPath(path),
                           std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
    } else {
        SavePng(path, PictureImage(pages));
    }
}

void SavePng(const QString& path, const QImage& image) {
    const QByteArray bytes = PngBytes(image, path);
    SaveFileAtomically(LocalPath(path),
                       std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace lcd
