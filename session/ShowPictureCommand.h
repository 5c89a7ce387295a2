// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "picture/GrayPicture.h"
#include "picture/PictureOptions.h"
#include "session/Command.h"

namespace lcd {

// Any picture through the converter: lcdctl image, the window's Picture from file.
struct ShowPictureCommand {
    static constexpr CommandInfo Info{
        "Show picture",
        "image",
        "image FILE [PICTURE OPTIONS] [--size WxH] [--at X,Y]",
        "any picture (PNG, JPEG, GIF, BMP, PBM/PGM/PPM, XBM, XPM, SVG, WebP, TIFF) fitted to\n"
        "the display and made one-bit, then sent as bmp sends its picture",
        false,
        1};
    static std::span<const OptionRow<ShowPictureCommand>> Options();

    std::string file{};
    PictureOptions picture{};
    // Where the picture's top left pixel lands; a picture smaller than the display, or placed off 0,0, is
    // sent to the pages it covers only.
    PicturePlace at{};
    // The picture laid on the display with these options' geometry by a face that decoded the file
    // already (lcdctl, before anything is written; the window's dialog, for its preview), which is then
    // what is sent. Null: the command decodes the file.
    std::shared_ptr<const GrayPicture> grayPicture{};

    std::string Parse(Arguments arguments);
    void Prepare(Preparation& preparation);
    std::uint64_t ExpectedPortWrites() const;
    void Run(CommandContext& context) const;
    bool Placed() const;
    friend bool operator==(const ShowPictureCommand&, const ShowPictureCommand&) = default;
};

}  // namespace lcd
