// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "bus/PageBuffer.h"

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

// Which part of a picture cut off by the fit (cover, none) stays: the middle, or the side named along the
// axis that overhangs (top and bottom choose rows, left and right columns; the other axis stays centred).
enum class CropAt { Center, Top, Bottom, Left, Right };

// What transparent parts are laid on before the picture becomes gray.
enum class Background {
    White,
    Black,
    Auto,  // whichever of the two the opaque parts stand out from: black under a light picture
};

// Whether the picture's own range of levels is stretched to black and white before the other controls.
enum class Levels { AsTheyAre, Auto };

// The picture the converter makes: the display, or a smaller canvas (an icon, a sprite, a glyph) laid out
// exactly as the display is, at its own width.
struct CanvasSize {
    int width = DisplayColumns;  // 1-128
    int height = DisplayRows;    // 1-64
    int Pages() const { return (height + 7) / 8; }
    // Bytes of its one-bit picture: byte page * width + column.
    int Bytes() const { return Pages() * width; }
    bool IsDisplay() const { return width == DisplayColumns && height == DisplayRows; }

    friend bool operator==(const CanvasSize&, const CanvasSize&) = default;
};

// Where a picture's top left pixel lands on the display: column x 0-127, row y 0-63.
struct PicturePlace {
    int x = 0;
    int y = 0;

    friend bool operator==(const PicturePlace&, const PicturePlace&) = default;
};

// Whether a canvas of this size at this place lies wholly on the display.
constexpr bool FitsOnDisplay(CanvasSize size, PicturePlace at) {
    return at.x >= 0 && at.y >= 0 && at.x + size.width <= DisplayColumns && at.y + size.height <= DisplayRows;
}

// Everything that decides where each source pixel lands: decoding works from this alone, so one decode
// serves every tone setting.
struct PictureGeometry {
    Rotation rotation = Rotation::None;
    Flip flip = Flip::None;
    Fit fit = Fit::Contain;
    CanvasSize canvas{};
    CropAt cropAt = CropAt::Center;

    friend bool operator==(const PictureGeometry&, const PictureGeometry&) = default;
};

inline constexpr int DefaultThreshold = 128;

// The tone controls' ranges: brightness and contrast -100 to 100 (0 leaves the picture as it is), gamma
// 0.1 to 10 (1 leaves it).
inline constexpr int MaxToneStep = 100;
inline constexpr double MinGamma = 0.1;
inline constexpr double MaxGamma = 10.0;

// Everything that turns the cached gray picture into pixels; cheap enough to redo as a slider moves.
struct PictureTone {
    bool invert = false;               // the gray picture's negative, before it becomes one-bit
    int threshold = DefaultThreshold;  // 0-255: lit below it; moves every method's levels, 128 neutral
    Dither dither = Dither::None;
    Background background = Background::White;
    Levels levels = Levels::AsTheyAre;
    int brightness = 0;  // -100 to 100: adds that share of white to every level
    int contrast = 0;    // -100 to 100: levels spread from the middle by 2^(contrast / 25)
    double gamma = 1.0;  // above 1 lightens the middle grays: level 255 * (level / 255)^(1 / gamma)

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
inline constexpr NamedOption<CropAt> CropAtNames[] = {{CropAt::Center, "center"},
                                                      {CropAt::Top, "top"},
                                                      {CropAt::Bottom, "bottom"},
                                                      {CropAt::Left, "left"},
                                                      {CropAt::Right, "right"}};
inline constexpr NamedOption<Background> BackgroundNames[] = {
    {Background::White, "white"}, {Background::Black, "black"}, {Background::Auto, "auto"}};
inline constexpr NamedOption<Levels> LevelsNames[] = {{Levels::AsTheyAre, "none"}, {Levels::Auto, "auto"}};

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
template <>
constexpr std::span<const NamedOption<CropAt>> OptionNames<CropAt>() {
    return CropAtNames;
}
template <>
constexpr std::span<const NamedOption<Background>> OptionNames<Background>() {
    return BackgroundNames;
}
template <>
constexpr std::span<const NamedOption<Levels>> OptionNames<Levels>() {
    return LevelsNames;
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
