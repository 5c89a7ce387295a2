// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lcd {

// The choices of the picture converter, and the one table of their names that the command line and the
// window's controls both use.

// How the picture is laid on the 128 x 64 display.
enum class Fit {
    Contain,  // the whole picture, scaled to fit, centred, the margin unlit
    Cover,    // scaled to fill the display, centred, the overhang cut off
    Stretch,  // scaled to 128 x 64 exactly
    None,     // 1:1, centred, cut off
};

// Clockwise quarter turns, applied before the flip.
enum class Rotation { None, Clockwise90, Clockwise180, Clockwise270 };

enum class Flip {
    None,
    Horizontal,  // mirrors left and right
    Vertical,    // upside down
};

// How gray levels become lit and unlit pixels.
enum class Dither {
    None,            // lit where the level is below the threshold
    FloydSteinberg,  // error diffusion passing on all of the error
    Atkinson,        // error diffusion passing on three quarters of it, so light grays thin out
    Bayer,           // 8 x 8 ordered
};

// Everything that decides where each source pixel lands: decoding works from this alone, so one decode
// serves every tone setting.
struct PictureGeometry {
    Rotation rotation = Rotation::None;
    Flip flip = Flip::None;
    Fit fit = Fit::Contain;

    friend bool operator==(const PictureGeometry&, const PictureGeometry&) = default;
};

inline constexpr int DefaultThreshold = 128;

// Everything that turns the cached gray picture into pixels; cheap enough to redo as a slider moves.
struct PictureTone {
    bool invert = false;               // the gray picture's negative, before it becomes one-bit
    int threshold = DefaultThreshold;  // 0-255: lit below it; moves every method's levels, 128 neutral
    Dither dither = Dither::None;

    friend bool operator==(const PictureTone&, const PictureTone&) = default;
};

struct PictureOptions {
    PictureGeometry geometry;
    PictureTone tone;

    friend bool operator==(const PictureOptions&, const PictureOptions&) = default;
};

template <typename Option>
struct NamedOption {
    Option value;
    std::string_view name;
};

// The one table of each option's names, in the order a list of choices shows them.
inline constexpr NamedOption<Fit> FitNames[] = {
    {Fit::Contain, "contain"}, {Fit::Cover, "cover"}, {Fit::Stretch, "stretch"}, {Fit::None, "none"}};
inline constexpr NamedOption<Rotation> RotationNames[] = {{Rotation::None, "0"},
                                                          {Rotation::Clockwise90, "90"},
                                                          {Rotation::Clockwise180, "180"},
                                                          {Rotation::Clockwise270, "270"}};
inline constexpr NamedOption<Flip> FlipNames[] = {
    {Flip::None, "none"}, {Flip::Horizontal, "h"}, {Flip::Vertical, "v"}};
inline constexpr NamedOption<Dither> DitherNames[] = {{Dither::None, "none"},
                                                      {Dither::FloydSteinberg, "floyd-steinberg"},
                                                      {Dither::Atkinson, "atkinson"},
                                                      {Dither::Bayer, "bayer"}};

template <typename Option>
constexpr std::span<const NamedOption<Option>> OptionNames();
template <>
constexpr std::span<const NamedOption<Fit>> OptionNames<Fit>() {
    return FitNames;
}
template <>
constexpr std::span<const NamedOption<Rotation>> OptionNames<Rotation>() {
    return RotationNames;
}
template <>
constexpr std::span<const NamedOption<Flip>> OptionNames<Flip>() {
    return FlipNames;
}
template <>
constexpr std::span<const NamedOption<Dither>> OptionNames<Dither>() {
    return DitherNames;
}

// The option a name stands for (exactly as the table spells it), or nothing.
template <typename Option>
constexpr std::optional<Option> ParseOption(std::string_view name) {
    for (const NamedOption<Option>& entry : OptionNames<Option>()) {
        if (entry.name == name) {
            return entry.value;
        }
    }
    return std::nullopt;
}

template <typename Option>
constexpr std::string_view OptionName(Option value) {
    for (const NamedOption<Option>& entry : OptionNames<Option>()) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    return {};
}

// Every name of an option joined with '|', for a usage line or an error: "contain|cover|stretch|none".
template <typename Option>
std::string OptionChoices() {
    std::string choices;
    for (const NamedOption<Option>& entry : OptionNames<Option>()) {
        choices += (choices.empty() ? "" : "|") + std::string(entry.name);
    }
    return choices;
}

}  // namespace lcd
