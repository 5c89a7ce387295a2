// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureDecoder.h"

#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "files/RegularFile.h"
#include "files/VisibleText.h"
#include "picture/PictureCompleteness.h"
#include "picture/PictureError.h"
#include "picture/PictureLayout.h"
#include "picture/PngRows.h"
#include "picture/SvgText.h"

namespace lcd {
namespace {

// Qt refuses to decode into more than 128 MB by default, a third of what a picture just under the
// 100-megapixel limit needs; 16 bits a channel take 8 bytes a pixel.
constexpr int DecodingLimitMegabytes = static_cast<int>(MaxDecodedBytes / 1'000'000);

// An SVG is drawn at the size it takes on the display unless that is absurdly long (a thin picture under
// cover); then it is drawn at its declared size and scaled like any other picture.
constexpr std::int64_t MaxDrawnSvgSide = 4096;

void AllowDecodingUpToTheLimit() {
    static std::once_flag once;
    std::call_once(once, [] {
        const int current = QImageReader::allocationLimit();
        if (current != 0 && current < DecodingLimitMegabytes) {
            QImageReader::setAllocationLimit(DecodingLimitMegabytes);
        }
    });
}

// Names are shown as VisibleText shows them: a terminal or a message box must not act on a control
// character in a file name.
bool IsSvg(const QByteArray& format) {
    return format == "svg" || format == "svgz";
}

bool HasGuiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

[[noreturn]] void ThrowTooLarge(const std::string& name, QSize size) {
    throw PictureError(QuotedPictureName(name) + " is " + std::to_string(size.width()) + " x " +
                       std::to_string(size.height()) + "; pictures over 100 megapixels are refused");
}

bool IsAbsurd(QSize size) {
    return static_cast<long long>(size.width()) * size.height() > MaxPicturePixels;
}

// How large a file may be, and what a larger one is told.
struct FileLimit {
    long long bytes;
    const char* refusal;
};
constexpr FileLimit StreamedFileLimit{MaxPictureFileBytes, "picture files over 1 GiB are refused"};
constexpr FileLimit HeldFileLimit{MaxHeldPictureFileBytes,
                                  "picture files over 512 MiB are refused where they are read whole"};

// A regular file, opened for reading and within the limit.
std::unique_ptr<QFile> OpenPictureFile(const std::string& path, const FileLimit& limit) {
    int fd = -1;
    try {
        fd = OpenRegularFileForReading(path);
    } catch (const std::runtime_error& error) {
        throw PictureError(error.what());
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw PictureError("Could not read " + QuotedPictureName(path) + ": " +
                           file->errorString().toStdString());
    }
    if (file->size() > limit.bytes) {
        throw PictureError(QuotedPictureName(path) + " is " + std::to_string(file->size() >> 20) + " MiB; " +
                           limit.refusal);
    }
    return file;
}

// Bytes in memory that read as an error once a stop is asked for, so a Qt reader decoding from them gives
// up at its next read.
class StoppableBuffer : public QBuffer {
  public:
    explicit StoppableBuffer(std::stop_token stop) : stop_(std::move(stop)) {}

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        return stop_.stop_requested() ? -1 : QBuffer::readData(data, maxSize);
    }

  private:
    std::stop_token stop_;
};

// A GIF's logical screen, from its header: Qt's reader gives the first image's size, but lays every image
// on the screen, which is what each frame is as decoded. The device is left where it was.
QSize GifScreen(QIODevice& device) {
    const qint64 place = device.pos();
    QByteArray start;
    if (device.seek(0)) {
        start = device.read(10);
    }
    device.seek(place);
    if (start.size() < 10) {
        return {};
    }
    const auto at = [&start](int i) { return static_cast<int>(static_cast<std::uint8_t>(start[i])); };
    return {at(6) | at(7) << 8, at(8) | at(9) << 8};
}

}  // namespace

std::string QuotedPictureName(const std::string& name) {
    return "'" + VisibleText(name) + "'";
}

PictureDecoder PictureDecoder::OpenFile(const std::string& path) {
    return PictureDecoder(OpenPictureFile(path, StreamedFileLimit), path);
}

QByteArray ReadPictureFile(const std::string& path) {
    const std::unique_ptr<QFile> file = OpenPictureFile(path, HeldFileLimit);
    QByteArray bytes = file->readAll();
    if (file->error() != QFileDevice::NoError) {
        throw PictureError("Could not read " + QuotedPictureName(path) + ": " +
                           file->errorString().toStdString());
    }
    return bytes;
}

PictureDecoder PictureDecoder::FromBytes(const QByteArray& bytes, const std::string& name,
                                         std::stop_token stop) {
    auto buffer = std::make_unique<StoppableBuffer>(stop);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    try {
        return PictureDecoder(std::move(buffer), name, stop);
    } catch (const PictureError&) {
        if (stop.stop_requested()) {  // the stopped device read as an error
            throw FramesAbandoned();
        }
        throw;
    }
}

PictureDecoder::PictureDecoder(std::unique_ptr<QIODevice> device, std::string name, std::stop_token stop)
    : name_(std::move(name)), stop_(std::move(stop)), device_(std::move(device)) {
    // Before the reader looks at the file: Qt's WebP reader makes an animation's canvas as it reads the
    // header, and under the default limit refused one over 128 MB, so its frames came out as one still.
    AllowDecodingUpToTheLimit();
    reader_ = std::make_unique<QImageReader>(device_.get());
    if (device_->size() == 0) {
        throw PictureError(QuotedPictureName(name_) + " is empty");
    }
    reader_->setAutoTransform(true);
    if (!reader_->canRead()) {
        throw PictureError(QuotedPictureName(name_) + " is not a picture in a format this program reads");
    }
    if (IsSvg(reader_->format())) {
        ReadCheckedSvg();
    }
    if (reader_->format() == "gif") {
        gifScreen_ = GifScreen(*device_);
    }
    if (IsAbsurd(DeclaredSize())) {
        ThrowTooLarge(name_, DeclaredSize());
    }
    if (IsSvg(reader_->format()) && !HasGuiApplication()) {
        throw PictureNeedsGuiApplication(
            QuotedPictureName(name_) +
            " is an SVG picture, which needs a QGuiApplication for its fonts; none has been created");
    }
    ThrowIfRefusedByItsStructure();
}

// The reader has read the header and goes on from where the device stands, so the device is put back
// exactly there after the look at the whole file.
void PictureDecoder::ThrowIfRefusedByItsStructure() {
    const qint64 readerPlace = device_->pos();
    const std::string reason = device_->seek(0) ? ReasonToRefuse(*device_) : std::string();
    if (!device_->seek(readerPlace)) {
        throw PictureError("Could not read " + QuotedPictureName(name_) + ": " +
                           device_->errorString().toStdString());
    }
    if (!reason.empty()) {
        throw PictureError(QuotedPictureName(name_) + " " + reason);
    }
}

// Qt's SVG reader is given the checked text alone, from memory: it then has no file to find others beside.
void PictureDecoder::ReadCheckedSvg() {
    if (!device_->seek(0)) {
        throw PictureError("Could not read " + QuotedPictureName(name_) + ": " +
                           device_->errorString().toStdString());
    }
    auto text = std::make_unique<QBuffer>();
    text->setData(CheckedSvgText(*device_, name_));
    text->open(QIODevice::ReadOnly);
    reader_ = std::make_unique<QImageReader>(text.get(), "svg");
    device_ = std::move(text);
}

PictureDecoder::PictureDecoder(PictureDecoder&&) noexcept = default;
PictureDecoder& PictureDecoder::operator=(PictureDecoder&&) noexcept = default;
PictureDecoder::~PictureDecoder() = default;

QSize PictureDecoder::DeclaredSize() const {
    return gifScreen_.isEmpty() ? reader_->size() : gifScreen_;
}

QSize PictureDecoder::DecodeSize(const PictureGeometry& geometry) const {
    const QSize declared = reader_->size();
    if (declared.isEmpty() || geometry.fit == Fit::None) {
        return {};
    }
    const PixelSize stored{declared.width(), declared.height()};
    const bool ownTurnSwaps = reader_->transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const PixelSize oriented = ownTurnSwaps ? PixelSize{stored.height, stored.width} : stored;
    const PixelSize fitted =
        FittedSize(RotatedSize(oriented, geometry.rotation), geometry.fit, geometry.canvas);
    // The fitted lengths along the file's own width and height.
    const PixelSize needed =
        ownTurnSwaps != SwapsAxes(geometry.rotation) ? PixelSize{fitted.height, fitted.width} : fitted;
    const QByteArray format = reader_->format();
    if (format == "jpeg") {
        // libjpeg decodes at 1/k for k = 2, 4, 8 at a fraction of the cost; Qt's reader asks it for the
        // largest k that stays at or above the size requested.
        for (const std::int64_t k : {8, 4, 2}) {
            if (stored.width >= k * needed.width && stored.height >= k * needed.height) {
                return {static_cast<int>(stored.width / k), static_cast<int>(stored.height / k)};
            }
        }
    } else if (IsSvg(format) && needed.width <= MaxDrawnSvgSide && needed.height <= MaxDrawnSvgSide) {
        return {static_cast<int>(needed.width), static_cast<int>(needed.height)};
    }
    return {};
}

QImage PictureDecoder::DecodeFrame(const PictureGeometry& geometry) {
    reader_->setScaledSize(DecodeSize(geometry));
    QImage frame = stop_.stop_requested() ? QImage() : reader_->read();
    // A reader that met the stopped device may give what it had read, as if the file ended there.
    if (stop_.stop_requested()) {
        throw FramesAbandoned();
    }
    if (frame.isNull()) {
        throw PictureError(QuotedPictureName(name_) +
                           " could not be decoded: " + reader_->errorString().toStdString());
    }
    // A format that does not declare its size before decoding is held to the same limit afterwards.
    if (IsAbsurd(frame.size())) {
        ThrowTooLarge(name_, frame.size());
    }
    return frame;
}

std::unique_ptr<PngRows> PictureDecoder::StreamedPngRows() {
    if (reader_->format() != "png" || reader_->transformation() != QImageIOHandler::TransformationNone) {
        return nullptr;
    }
    return PngRows::Open(*device_, name_, stop_);
}

std::size_t PictureDecoder::FrameCount() const {
    if (!reader_->supportsAnimation()) {
        return 1;
    }
    return static_cast<std::size_t>(std::max(reader_->imageCount(), 0));
}

std::chrono::milliseconds PictureDecoder::FrameDuration() const {
    return std::chrono::milliseconds(std::max(reader_->nextImageDelay(), 0));
}

}  // namespace lcd
