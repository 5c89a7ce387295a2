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
    // When the value names no choice, `target` keeps its old value and the error lists every
    // choice OptionChoices gives for the type.
    if (const std::optional<Option> parsed = ParseOption<Option>(value)) {
        target = *parsed;
        return {};
    }
    return std::string(option) + " takes " + OptionChoices<Option>() + ", not '" +
           VisibleText(std::string(value)) + "'";
}

std::string ParseThreshold(std::string_view value, int& threshold);
// A whole number from -100 to 100, for --brightness and --contrast.
std::string ParseToneStep(std::string_view option, std::string_view value, int& step);
// A number from 0.1 to 10.
std::string ParseGamma(std::string_view value, double& gamma);
// "WxH", 1x1 to 128x64.
std::string ParseCanvasSize(std::string_view value, CanvasSize& size);
// "X,Y", on the display.
std::string ParsePlace(std::string_view value, PicturePlace& at);

// Each row pairs an option's name, its value placeholder and its help text with a setter that
// writes into `command.picture` and returns an error or empty. Because the rows are a template,
// any command type with that member gets the same parsing. The table is built anew on each call.
template <typename Command>
std::vector<OptionRow<Command>> PictureOptionRows() {
    return {
        {"--fit", "contain|cover|stretch|none",
         "the whole picture with an unlit margin (default); the display filled,\n"
         "the overhang cut off; 128 x 64 exactly; 1:1, centred",
         [](Command& command, std::string_view value) {
             // --fit, --crop-at, --rotate and --flip write into the picture's geometry; the tone
             // options below write into its tone.
             return ParseNamedOption("--fit", value, command.picture.geometry.fit);
         }},
        {"--crop-at", "center|top|bottom|left|right",
         "the part --fit cover (or none) keeps of a picture it cuts off: the\n"
         "middle (default), or the side named along the axis that overhangs",
         [](Command& command, std::string_view value) {
             return ParseNamedOption("--crop-at", value, command.picture.geometry.cropAt);
         }},
        {"--background", "white|black|auto",
         "what transparent parts lie on: white (default), black, or whichever of\n"
         "the two the opaque parts stand out from (black under a light logo)",
         [](Command& command, std::string_view value) {
             // The same named-option parsing serves every enumerated option; only the option name
             // passed in for the message and the field written differ.
             return ParseNamedOption("--background", value, command.picture.tone.background);
         }},
        {"--dither", "none|floyd-steinberg|atkinson|bayer",
         "lit below the threshold (default); error diffusion, all or three\n"
         "quarters of the error; an 8 x 8 ordered pattern",
         [](Command& command, std::string_view value) {
             return ParseNamedOption("--dither", value, command.picture.tone.dither);
         }},
        {"--threshold", "N", "0-255, default 128: gray levels below it are lit; higher lights more",
         [](Command& command, std::string_view value) {
             // A value out of range leaves the threshold as it was and returns the error to the
             // caller.
             return ParseThreshold(value, command.picture.tone.threshold);
         }},
        {"--levels", "none|auto",
         "auto: the picture's own range of grays stretched to black and white,\n"
         "less 1 % of its pixels at each end, before the other tone controls",
         [](Command& command, std::string_view value) {
             return ParseNamedOption("--levels", value, command.picture.tone.levels);
         }},
        {"--brightness", "N", "-100 to 100, default 0: adds N % of white to every gray",
         [](Command& command, std::string_view value) {
             // The option's own name is passed, so one parser serves both --brightness and
             // --contrast and its error names the right one.
             return ParseToneStep("--brightness", value, command.picture.tone.brightness);
         }},
        {"--contrast", "N", "-100 to 100, default 0: grays spread from the middle by 2^(N/25)",
         [](Command& command, std::string_view value) {
             return ParseToneStep("--contrast", value, command.picture.tone.contrast);
         }},
        {"--gamma", "G", "0.1 to 10, default 1: above 1 lightens the middle grays",
         [](Command& command, std::string_view value) {
             // Gamma is the one tone value parsed as a fraction rather than a whole number.
             return ParseGamma(value, command.picture.tone.gamma);
         }},
        {"--invert", "", "the picture's negative",
         [](Command& command, std::string_view) {
             // The setter ignores its value and only sets the flag, so it can never return an
             // error.
             command.picture.tone.invert = true;
             return std::string();
         }},
        {"--rotate", "0|90|180|270", "quarter turns clockwise, before the flip",
         [](Command& command, std::string_view value) {
             // The help text says the rotation comes before the flip, but these setters only store
             // each choice; they do not apply it.
             return ParseNamedOption("--rotate", value, command.picture.geometry.rotation);
         }},
        {"--flip", "none|h|v", "mirror left and right, or upside down",
         [](Command& command, std::string_view value) {
             return ParseNamedOption("--flip", value, command.picture.geometry.flip);
         }},
    };
}

// --size, for the commands that lay a picture on a canvas of its own (image and convert; play keeps the
// display's).
template <typename Command>
OptionRow<Command> CanvasSizeRow() {
    // Kept out of PictureOptionRows so only the commands that add this row accept --size.
    return {"--size", "WxH",
            "a canvas of W x H pixels, 1x1 to 128x64, instead of the display\n"
            "(an icon, a sprite), laid out as the display is at its own width",
            [](Command& command, std::string_view value) {
                return ParseCanvasSize(value, command.picture.geometry.canvas);
            }};
}

}  // namespace lcd
