// SPDX-License-Identifier: GPL-3.0-or-later
#include "BitmapToShow.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QImageReader>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "BitmapNote.h"
#include "files/RegularFile.h"
#include "files/VisibleText.h"

namespace lcd {
namespace {

std::int64_t PixelCount(std::int64_t width, std::int64_t height) {
    return width * height;
}

[[noreturn]] void Refuse(const std::string& path, const std::string& reason) {
    throw std::runtime_error("'" + VisibleText(path) + "' " + reason);
}

[[noreturn]] void RefuseTooLarge(const std::string& path, std::int64_t width, std::int64_t height) {
    Refuse(path, "is " + std::to_string(width) + " x " + std::to_string(height) + "; bitmaps of more than " +
                     std::to_string(MaxBitmapPixels) + " pixels (8192 x 4096) are refused");
}

[[noreturn]] void RefuseDamaged(const std::string& path) {
    Refuse(path, "is a damaged or unsupported bitmap (BMP) file");
}

// An open file read through Qt's device interface, with zero bytes after its end up to a given length:
// Qt's reader then takes the pixel data a short file lacks as zero bytes, as the display does.
class ZeroPaddedFile : public QIODevice {
  public:
    explicit ZeroPaddedFile(int fd) : fd_(fd) {
        struct stat status {};
        fileSize_ = ::fstat(fd, &status) == 0 ? status.st_size : 0;
        length_ = fileSize_;
    }
    ~ZeroPaddedFile() override { ::close(fd_); }
    ZeroPaddedFile(const ZeroPaddedFile&) = delete;
    ZeroPaddedFile& operator=(const ZeroPaddedFile&) = delete;

    int Descriptor() const { return fd_; }
    qint64 FileSize() const { return fileSize_; }
    void PadTo(qint64 length) { length_ = std::max(fileSize_, length); }
    // The reason the last read failed, or 0.
    int ReadError() const { return readError_; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return length_; }

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 at = pos();
        const qint64 wanted = std::min(maxSize, length_ - at);
        if (wanted <= 0) {
            return 0;
        }
        qint64 done = 0;
        while (done < wanted && at + done < fileSize_) {
            const auto asked = static_cast<std::size_t>(std::min(wanted, fileSize_ - at) - done);
            const ssize_t got = ::pread(fd_, data + done, asked, static_cast<off_t>(at + done));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                readError_ = errno;
                return -1;
            }
            if (got == 0) {
                break;  // the file has shrunk since it was opened: the rest reads as zero bytes too
            }
            done += got;
        }
        std::memset(data + done, 0, static_cast<std::size_t>(wanted - done));
        return wanted;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    int fd_;
    qint64 fileSize_ = 0;
    qint64 length_ = 0;
    int readError_ = 0;
};

// How long the file would be if it held every pixel its header claims, or its own length when it does not
// even hold its header and palette whole (then there is nothing to pad). A compressed picture never needs
// more than its uncompressed size: Qt's reader stops at the last row, and a zero byte pair ends a row.
qint64 LengthWithAllPixels(const std::optional<BitmapShape>& shape, qint64 fileSize) {
    if (!shape || fileSize < static_cast<qint64>(shape->pixelDataOffset)) {
        return fileSize;
    }
    const qint64 rowBytes = (qint64{shape->width} * shape->bitsPerPixel + 31) / 32 * 4;
    return static_cast<qint64>(shape->pixelDataOffset) + rowBytes * shape->height;
}

// A palette may hold fewer colours than the pixels' indices reach (an 8-bit file listing two), and Qt's
// reader leaves the table that short. Every index gets a colour, black as Qt's own conversions paint it,
// so whatever looks the colour up by index (a comparison, a painter) stays inside the table.
void CoverEveryIndex(QImage& image) {
    if (image.depth() > 8) {
        return;
    }
    const int indices = 1 << image.depth();
    if (image.colorCount() < indices) {
        QList<QRgb> table = image.colorTable();
        table.resize(indices, qRgb(0, 0, 0));
        image.setColorTable(table);
    }
}

// The file opened once, its first bytes, and Qt's BMP reader over the same descriptor, with the header
// part of the rule checked.
class OpenBitmap {
  public:
    explicit OpenBitmap(const std::string& path) : path_(path), file_(OpenRegularFileForReading(path)) {
        start_ = ReadBMPFileStart(file_.Descriptor(), path);
        shape_ = ReadBitmapShape(start_.bytes);
        // The header's own claim gives the truer message when Qt's reader turns an absurd size down itself.
        if (shape_ && PixelCount(shape_->width, shape_->height) > MaxBitmapPixels) {
            RefuseTooLarge(path, shape_->width, shape_->height);
        }
        file_.PadTo(LengthWithAllPixels(shape_, file_.FileSize()));
        file_.open(QIODevice::ReadOnly);
        reader_.setDevice(&file_);
        reader_.setFormat("bmp");
        reader_.setAutoDetectImageFormat(false);
        // Qt's reader gives a picture stored top row first a negative height.
        size_ = reader_.size();
        size_.setHeight(std::abs(size_.height()));
        if (!size_.isValid() || size_.isEmpty()) {
            const bool hasSignature = start_.count >= 2 && start_.bytes[0] == 'B' && start_.bytes[1] == 'M';
            if (!hasSignature) {
                Refuse(path, "is not a bitmap (BMP) file");
            }
            RefuseDamaged(path);
        }
        if (PixelCount(size_.width(), size_.height()) > MaxBitmapPixels) {
            RefuseTooLarge(path, size_.width(), size_.height());
        }
    }

    // The whole picture. It is decoded into a picture of zero bytes made beforehand, as Qt's reader keeps
    // a picture of the size and format it would make: pixels the file leaves undefined (a compressed
    // picture may skip some) are zero bytes too, rather than whatever the memory held.
    QImage Decode() {
        QImage image(size_, reader_.imageFormat());
        if (image.isNull()) {
            Refuse(path_, "is " + std::to_string(size_.width()) + " x " + std::to_string(size_.height()) +
                              ", more than there is memory for");
        }
        image.fill(0);
        if (!reader_.read(&image)) {
            if (file_.ReadError() != 0) {
                Refuse(path_, "could not be read: " + std::string(std::strerror(file_.ReadError())));
            }
            RefuseDamaged(path_);
        }
        CoverEveryIndex(image);
        return image;
    }

    const BMPFileStart& Start() const { return start_; }
    const std::optional<BitmapShape>& Shape() const { return shape_; }

  private:
    std::string path_;
    ZeroPaddedFile file_;
    QImageReader reader_;
    BMPFileStart start_;
    std::optional<BitmapShape> shape_;
    QSize size_;
};

// The file's own header is the truer witness (a 4-bit file decodes as an 8-bit picture, and the picture
// knows nothing of row order or where the pixels start); the picture speaks only for a header the
// display's conversion does not read.
std::string NoteFor(const OpenBitmap& bitmap, const QImage& image) {
    if (bitmap.Shape()) {
        return BitmapLayoutNote(*bitmap.Shape(), bitmap.Start().count);
    }
    return "The file is " + std::to_string(image.width()) + " x " + std::to_string(image.height()) + " at " +
           PerPixel(image.depth()) + "; " + ExpectedLayout + ShowsScrambled;
}

bool OtherSizeOrDepth(const OpenBitmap& bitmap, const QImage& image) {
    if (!bitmap.Shape()) {
        return image.width() != DisplayColumns || image.height() != DisplayRows || image.depth() != 1;
    }
    const BitmapShape& shape = *bitmap.Shape();
    return shape.width != DisplayColumns || shape.height != DisplayRows || shape.bitsPerPixel != 1;
}

}  // namespace

BitmapToShow ReadBitmapToShow(const std::string& path, QSize previewSize) {
    OpenBitmap bitmap(path);
    const QImage image = bitmap.Decode();
    BitmapToShow result;
    result.fileBytes = bitmap.Start().bytes;
    result.byteCount = bitmap.Start().count;
    result.note = NoteFor(bitmap, image);
    result.otherSizeOrDepth = !result.note.empty() && OtherSizeOrDepth(bitmap, image);
    if (!previewSize.isEmpty()) {
        // copy() makes a picture of its own, so the decoded whole is freed on return.
        result.preview = image.copy(QRect(QPoint(0, 0), image.size().boundedTo(previewSize)));
    }
    return result;
}

void CheckBitmapHeader(const std::string& path) {
    const OpenBitmap bitmap(path);
}

}  // namespace lcd
