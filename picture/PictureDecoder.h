// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <chrono>
#include <memory>
#include <stop_token>
#include <string>

#include "picture/PictureOptions.h"

class QIODevice;
class QImageReader;

namespace lcd {

class PngRows;

// Pictures whose declared width x height exceeds this are refused before anything is decoded.
inline constexpr long long MaxPicturePixels = 100'000'000;
// The most memory one decoded picture may take: MaxPicturePixels at 16 bits a channel, 800 MB. Qt's own
// limit (128 MB by default) is raised to this; an animated PNG whose frames would need more to be laid out
// is refused.
inline constexpr long long MaxDecodedBytes = MaxPicturePixels * 8;
// Files larger than this are refused before they are read: even uncompressed, 100 megapixels at 16 bits
// a channel take 800 MB.
inline constexpr long long MaxPictureFileBytes = 1LL << 30;
// A file read whole into memory (to play it, or for the window's dialog) is refused over this: it is held
// beside its decoded frames.
inline constexpr long long MaxHeldPictureFileBytes = 512LL << 20;

// Reads a picture through Qt Gui's image readers (PNG, JPEG, GIF, BMP, PBM/PGM/PPM, XBM, XPM, and with
// Debian's libqt6svg6 and qt6-image-formats-plugins also SVG, WebP and TIFF), one frame at a time. The
// format is told from the content, never from the name. Opening decodes nothing: it reads the header and,
// for JPEG, GIF, BMP, PNG and XBM, follows the file's structure to its end (ReasonToRefuse). Every refusal
// is a PictureError whose one line names the picture: missing or unreadable, not a regular file (a
// directory, a named pipe: never opened, so nothing blocks), empty, over 1 GiB, not a picture, declared over
// 100 megapixels, cut short (which most of Qt's readers would show as a half picture), a GIF of no image or
// a JPEG of over MaxJpegScans scans.
//
// Qt refuses by default to decode into more than 128 MB; the first decoder raises that process-wide
// limit to 800 MB (MaxDecodedBytes) before its reader looks at the file.
//
// An SVG is first checked (picture/SvgText.h): one that refers to other files, or would take Qt minutes or
// gigabytes, is refused, and Qt draws the checked text from memory.
//
// No QCoreApplication is needed, except for SVG: Qt draws SVG text with the font database, which exists
// only once a QGuiApplication does (without one Qt aborts the process), so an SVG is refused with a
// PictureNeedsGuiApplication unless a QGuiApplication has been created (the offscreen platform will do).
class PictureDecoder {
  public:
    // A file, by path. Only a regular file is opened.
    static PictureDecoder OpenFile(const std::string& path);
    // Bytes already in memory; name stands for them in messages. Once `stop` is asked for, the reader
    // fails at its next read and DecodeFrame throws FramesAbandoned.
    static PictureDecoder FromBytes(const QByteArray& bytes, const std::string& name,
                                    std::stop_token stop = {});

    PictureDecoder(PictureDecoder&&) noexcept;
    PictureDecoder& operator=(PictureDecoder&&) noexcept;
    ~PictureDecoder();

    // The size the file declares, before its own orientation is applied (invalid when the format does not
    // say before decoding): for a GIF, its logical screen.
    QSize DeclaredSize() const;

    // Decodes the next frame (the first, on the first call) with the file's own orientation applied as
    // viewers apply it (EXIF), at no more detail than the geometry needs: a JPEG is decoded at 1/2, 1/4 or
    // 1/8 of its size when the display would show no more, an SVG drawn at the size it takes on the display.
    // Transparent pixels are left as they are (MakeGrayPicture lays them on white). Throws PictureError
    // when the frame cannot be decoded (a truncated or damaged file).
    QImage DecodeFrame(const PictureGeometry& geometry);

    // A PNG whose rows can be read one at a time (picture/PngRows.h; not interlaced, no orientation of its
    // own to apply): its rows from the top, read from the file afresh; null for any other picture, which
    // DecodeFrame decodes whole. Once its rows are read, this decoder decodes no frame.
    std::unique_ptr<PngRows> StreamedPngRows();

    // How many frames the picture holds: an animation's (GIF, WebP) as the reader counts them, otherwise 1
    // (the pages of a TIFF are no animation). 0 when an animation does not say.
    std::size_t FrameCount() const;

    // After DecodeFrame: how long the frame just decoded says it lasts (0 when the file does not say).
    std::chrono::milliseconds FrameDuration() const;

  private:
    PictureDecoder(std::unique_ptr<QIODevice> device, std::string name, std::stop_token stop = {});
    void ReadCheckedSvg();
    void ThrowIfRefusedByItsStructure();
    QSize DecodeSize(const PictureGeometry& geometry) const;

    std::string name_;
    std::stop_token stop_;
    std::unique_ptr<QIODevice> device_;
    std::unique_ptr<QImageReader> reader_;
    QSize gifScreen_;  // a GIF's logical screen; empty for any other format
};

// The whole file in memory, for a face that decodes it more than once (the window's dialog, as the fit or
// the rotation changes): read once, so every decode sees the same picture even if the file changes.
// Refused as OpenFile refuses it (missing, not a regular file), or over 512 MiB, with a PictureError.
QByteArray ReadPictureFile(const std::string& path);

}  // namespace lcd
