// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bus/PageBuffer.h"
#include "picture/FrameSource.h"
#include "picture/PictureOptions.h"

namespace lcd {

struct NamedPicture;

// Display pictures as files, the format chosen by the name's extension (any case) from the table of formats
// (picture/PictureFormats.h), for the window and the command line alike. Every format holds the picture at
// 1:1, 128 x 64 or the size of its canvas, with lit pixels as the format's ink.

struct PictureFileOptions {
    // The C array's or the X bitmap's name; empty: the file's base name made a C identifier.
    std::string name;
    // C arrays only: placed in an AVR's program memory (PROGMEM, #include <avr/pgmspace.h>).
    bool progmem = false;
    // C arrays only: every picture as its first frame whole and the runs of bytes each later frame changes,
    // with the routines that play them (picture/CompressedAnimation.cpp).
    bool compress = false;
};

// A name whose extension is none of the above. Thrown before anything is made or written, and of its own
// type so that a caller can tell a wrong name (a usage mistake) from a save that failed.
class UnknownPictureExtension : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The extensions, for a usage line or a message: ".bmp .png .pbm .xbm .txt .h .c".
std::string PictureFileExtensions();

// True for a name a C compiler takes as an ordinary identifier: letters, digits and '_', not starting
// with a digit or '_' (reserved at file scope), and no keyword.
bool IsCIdentifier(std::string_view name);

// The file's base name made an identifier: every other character becomes '_', and a name that would
// still not be one (empty, starting with a digit or '_', a keyword) gains "picture".
std::string CIdentifierFor(std::string_view path);

// Names for the pictures of a batch written to `output`, one for each input path in order: each path's
// CIdentifierFor, or with a prefix, "PREFIX_" and the path's base name made identifier characters. Where
// anything a picture's array declares (NAME, NAME_width, ... see picture/CArrayNames.h) would be declared by
// an earlier one too, or is the file's include guard, the name gains _2, _3, ... until nothing is.
std::vector<std::string> BatchNames(std::span<const std::string> inputs, const std::string& prefix,
                                    const std::string& output);

// The picture as black pixels on white, one bit a pixel (for a preview, and the PNG export).
QImage MakePictureImage(const PageBuffer& pages, CanvasSize size = {});

// Any image as the bytes of a PNG file (the window's enlarged display image uses it too); path names the
// file in the std::runtime_error thrown when Qt cannot encode it.
std::string EncodePng(const QImage& image, const std::string& path);

// Whether the pixel at (column, row) of a picture `width` columns wide is lit.
bool IsLit(const PageBuffer& pages, int column, int row, int width = DisplayColumns);

// The bytes of the file for this path, of a picture of that size. Throws UnknownPictureExtension, or
// std::invalid_argument when options.name is given and is not a C identifier.
std::string EncodePictureFile(const std::string& path, const PageBuffer& pages,
                              const PictureFileOptions& options = {}, CanvasSize size = {});

// Writes the file whole or not at all (SaveFileAtomically). Throws UnknownPictureExtension or
// std::invalid_argument as EncodePictureFile does, before touching the disk, and std::runtime_error
// naming the path and the reason when the file cannot be written.
void SavePictureFile(const std::string& path, const PageBuffer& pages, const PictureFileOptions& options = {},
                     CanvasSize size = {});

// True for the names whose format holds every frame of an animation (the C arrays).
bool HoldsAnimation(std::string_view path);

// An animation in a format that holds every frame (a C array for firmware, see picture/CArrayFormat.cpp).
// Throws UnknownPictureExtension for any other extension, std::invalid_argument for a name that is no C
// identifier or for no frames.
std::string EncodeAnimationFile(const std::string& path, std::span<const TimedFrame> frames,
                                const PictureFileOptions& options = {});

// Writes it whole or not at all, as SavePictureFile does.
void SaveAnimationFile(const std::string& path, std::span<const TimedFrame> frames,
                       const PictureFileOptions& options = {});

// Several pictures in one file of a format that holds them (the C arrays), each under its own name. Throws
// UnknownPictureExtension for any other extension, std::invalid_argument for no pictures, a picture of no
// frames, or names that are no C identifiers or not apart (as BatchNames makes them).
std::string EncodePictureBatch(const std::string& path, std::span<const NamedPicture> pictures,
                               const PictureFileOptions& options = {});

// Writes it whole or not at all, as SavePictureFile does.
void SavePictureBatch(const std::string& path, std::span<const NamedPicture> pictures,
                      const PictureFileOptions& options = {});

}  // namespace lcd
