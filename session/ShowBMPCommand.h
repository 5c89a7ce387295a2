// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "picture/BitmapToShow.h"
#include "session/Command.h"

namespace lcd {

// Show BMP: a 128 x 64 one-bit bitmap file, converted at fixed offsets and sent.
struct ShowBMPCommand {
    static constexpr CommandInfo Info{"Show BMP", "bmp", "bmp FILE", "a 128 x 64 one-bit bitmap file",
                                      false,      1};
    static std::span<const OptionRow<ShowBMPCommand>> Options() { return {}; }

    std::string file{};
    // The place a face previews the picture in (none when empty): a larger picture is scaled down into it,
    // keeping its proportions; a smaller one shows as it is.
    QSize previewSize{};
    // The file as read by a face that read it already (lcdctl, before anything is written), which is then
    // what is sent: the file is read once. Null: the command reads it.
    std::shared_ptr<const BitmapToShow> bitmap{};

    std::string Parse(Arguments arguments);
    // Reads the file by Show BMP's rule, warning when the display will not show it as a preview would.
    void Prepare(Preparation& preparation);
    std::uint64_t ExpectedPortWrites() const;
    void Run(CommandContext& context) const;
    friend bool operator==(const ShowBMPCommand&, const ShowBMPCommand&) = default;
};

}  // namespace lcd
