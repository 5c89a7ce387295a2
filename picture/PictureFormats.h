// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bus/PageBuffer.h"
#include "picture/FrameSource.h"
#include "picture/PictureFiles.h"

namespace lcd {

// One picture of a file that holds several (the C arrays of a batch), under its own name.
struct NamedPicture {
    std::string name;                // a C identifier, apart from every other picture's
    std::vector<TimedFrame> frames;  // one for a still picture, or one frame taken from a moving one
    bool moving = false;             // every frame of a moving picture, each with how long it shows
};

// One format a display picture is saved in: one row of the table below, chosen by a file name's extension
// (any case). Adding a format is a file of its own and one row. A picture is in its canvas's layout (byte
// page * width + column, bit 0 the page's top row), the display's for a 128 x 64 one.
struct PictureFormat {
    std::string_view extension;    // ".pbm"
    std::string_view description;  // what a save dialog's filter calls it: "PBM images"
    // The file's bytes for the picture, to be saved at path. name: the identifier a format that names its
    // data uses (a C array, an X bitmap), already checked.
    std::string (*encode)(const PageBuffer& pages, CanvasSize size, const std::string& path,
                          const std::string& name, const PictureFileOptions& options);
    // The file's bytes for every frame of an animation; null for a format that holds one picture.
    std::string (*encodeFrames)(std::span<const TimedFrame> frames, const std::string& name,
                                const PictureFileOptions& options);
    bool named = false;          // takes --name: its data carries a name
    bool programMemory = false;  // takes --progmem: a C array an AVR may keep in program memory
    // The file's bytes for several pictures, each under its name; guardName: what names the file as a
    // whole (a header's include guard). Null for a format that holds one picture.
    std::string (*encodeBatch)(std::span<const NamedPicture> pictures, const std::string& guardName,
                               const PictureFileOptions& options) = nullptr;
};

// The formats, in the order a save dialog offers them: Show BMP's bitmap first.
std::span<const PictureFormat* const> PictureFormats();

// The format a path's extension names, or null.
const PictureFormat* PictureFormatFor(std::string_view path);

}  // namespace lcd
