// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The converter's options, as every command that lays a picture on the display takes them (image, play,
// and lcdctl's convert): rows for any command type with a `PictureOptions picture` member.

#include <string>
#include <string_view>
#include <vector>

#include "files/VisibleText.h"
#include "picture/PictureOptions.h"
#include "session/Arguments.h"

namespace lcd {

// One of an option's names, or the error naming the option and its choices.
template <typename Option>
std::string ParseNamedOption(std::string_view option, std::string_view value, Option& target) {
    if (const std::optional<Option> parsed = ParseOption<Option>(value)) {
        target = *parsed;
        return {};
    }
    return std::string(option) + " takes " + OptionChoices<Option>() + ", not '" +
           VisibleText(std::string(value)) + "'";
}

std::string ParseThreshold(std::string_view value, int& threshold);

template <typename Command>
std::vector<OptionRow<Command>> PictureOptionRows() {
    return {
        {"--fit", "contain|cover|stretch|none",
         "the whole picture with an unlit margin (default); the display filled,\n"
         "the overhang cut off; 128 x 64 exactly; 1:1, centred",
         [](Command& command, std::string_view value) {
             return ParseNamedOption("--fit", value, command.picture.geometry.fit);
         }},
        {"--dither", "none|floyd-steinberg|atkinson|bayer",
         "lit below the threshold (default); error diffusion, all or three\n"
         "quarters of the error; an 8 x 8 ordered pattern",
         [](Command& command, std::string_view value) {
             return ParseNamedOption("--dither", value, command.picture.tone.dither);
         }},
        {"--threshold", "N", "0-255, default 128: gray levels below it are lit; higher lights more",
         [](Command& command, std::string_view value) {
             return ParseThreshold(value, command.picture.tone.threshold);
         }},
        {"--invert", "", "the picture's negative",
         [](Command& command, std::string_view) {
             command.picture.tone.invert = true;
             return std::string();
         }},
        {"--rotate", "0|90|180|270", "quarter turns clockwise, before the flip",
         [](Command& command, std::string_view value) {
             return ParseNamedOption("--rotate", value, command.picture.geometry.rotation);
         }},
        {"--flip", "none|h|v", "mirror left and right, or upside down",
         [](Command& command, std::string_view value) {
             return ParseNamedOption("--flip", value, command.picture.geometry.flip);
         }},
    };
}

}  // namespace lcd
