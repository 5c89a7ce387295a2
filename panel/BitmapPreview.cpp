#include "BitmapPreview.h"

#include <unistd.h>

#include <QFile>
#include <QImageReader>
#include <QStringList>
#include <memory>

#include "drawing/BitmapImport.h"
#include "drawing/BitmapNote.h"
#include "files/RegularFile.h"

namespace lcd {
namespace {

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

bool HasBitmapHeader(const QString& fileName) {
    const std::unique_ptr<QFile> file = OpenRegularFile(fileName);
    if (!file) {
        return false;
    }
    QImageReader reader(file.get(), "bmp");
    reader.setAutoDetectImageFormat(false);
    return reader.canRead();
}

std::optional<PreviewedBitmap> ReadBitmapPreview(const QString& fileName, const QSize& shown) {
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
    // copy() makes a picture of its own, so the decoded whole is freed on return.
    return PreviewedBitmap{image.copy(QRect(QPoint(0, 0), image.size().boundedTo(shown))),
                           BitmapNote(ReadBitmapShape(header), static_cast<std::size_t>(headerBytes), image)};
}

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
    lower();
}

}  // namespace lcd
