#include "BitmapPreview.h"

#include <unistd.h>

#include <QFile>
#include <QImageReader>
#include <QStringList>
#include <memory>

#include "drawing/BitmapImport.h"
#include "drawing/BitmapNote.h"
#include "drawing/RegularFile.h"

namespace lcd {
namespace {

// A one-bit picture tens of thousands of pixels wide decodes within the reader's memory limit, but would
// grow 32-fold as a screen pixmap; no window shows more of it than this anyway.
const QSize LargestPreview(4096, 4096);

// The file for the preview, or nothing when it is not a regular file that can be opened.
std::unique_ptr<QFile> OpenRegularFile(const QString& fileName) {
    if (fileName.isEmpty()) {
        return nullptr;
    }
    int fd = -1;
    try {
        fd = OpenRegularFileForReading(QFile::encodeName(fileName).toStdString());
    } catch (const std::runtime_error&) {
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

// Why the display will not show what the preview shows, or nothing when it will. The file's own header
// is the truer witness (a 4-bit file loads as an 8-bit image, and the image knows nothing of row order or
// where the pixels start); the loaded image only speaks for a header the import does not read.
QString BitmapNote(const std::optional<BitmapShape>& shape, std::size_t fileBytes, const QImage& image) {
    if (!shape) {
        return QString("The file is %1 x %2 at %3; %4%5")
            .arg(image.width())
            .arg(image.height())
            .arg(QString::fromStdString(PerPixel(image.depth())), ExpectedLayout, ShowsScrambled);
    }
    return QString::fromStdString(BitmapLayoutNote(*shape, fileBytes));
}

}  // namespace

std::optional<PreviewedBitmap> ReadBitmapPreview(const QString& fileName) {
    const std::unique_ptr<QFile> file = OpenRegularFile(fileName);
    if (!file) {
        return std::nullopt;
    }
    BMPFileBuffer header{};
    const qint64 headerBytes =
        file->read(reinterpret_cast<char*>(header.data()), static_cast<qint64>(header.size()));
    if (headerBytes < 0 || !file->seek(0)) {
        return std::nullopt;
    }
    QImageReader reader(file.get(), "bmp");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    return PreviewedBitmap{image.copy(QRect(QPoint(0, 0), image.size().boundedTo(LargestPreview))),
                           BitmapNote(ReadBitmapShape(header), static_cast<std::size_t>(headerBytes), image)};
}

}  // namespace lcd
