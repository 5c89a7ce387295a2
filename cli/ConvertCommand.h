// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "picture/PictureFiles.h"
#include "picture/PictureOptions.h"
#include "session/Command.h"

namespace lcd::cli {

// convert: a picture file to another through the converter, or several into one file of C arrays, touching
// no port.
struct ConvertCommand {
    static constexpr CommandInfo Info{
        "Convert",
        "convert",
        "convert FILE... OUT [PICTURE OPTIONS] [--size WxH] [--frame N] [--name NAME] [--progmem] "
        "[--compress]",
        "the picture image would send, written to OUT in the format its extension\n"
        "names; a moving picture written to a C array keeps every frame, to any other\n"
        "format its first (or --frame N); several FILEs go into one C array file (.h or\n"
        ".c), an array each, named after its FILE; no port is touched",
        true,
        2,
        false,
        true};
    static std::span<const OptionRow<ConvertCommand>> Options();

    std::vector<std::string> inputs;  // one, or several for a batch
    std::string output;               // its extension chooses the format (picture/PictureFiles)
    PictureOptions picture;
    PictureFileOptions file;
    std::size_t frame = 0;  // --frame N: the one frame of a moving picture to write, from 1; 0: none asked

    std::string Parse(Arguments arguments);
    // Returns lcdctl's exit status, having said on `errors` why it failed.
    int Run(std::ostream& errors) const;
    friend bool operator==(const ConvertCommand&, const ConvertCommand&) = default;
};

}  // namespace lcd::cli
