// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "commands/PlayFrames.h"
#include "picture/PictureFrames.h"
#include "picture/PictureOptions.h"
#include "session/Command.h"

namespace lcd {

// Play: a moving picture at its own frame times, each frame sent as its difference from the one before.
struct PlayCommand {
    static constexpr CommandInfo Info{
        "Play",
        "play",
        "play FILE [--fps N] [--loop N] [--full] [PICTURE OPTIONS]",
        "a moving picture (GIF, WebP, animated PNG; a still is one frame) at its own\n"
        "frame times, each frame sent as its difference from the frame before; at the end\n"
        "one line says the frames sent and dropped, the port writes a frame and the rate",
        false,
        1};
    static std::span<const OptionRow<PlayCommand>> Options();

    std::string file{};
    PictureOptions picture{};
    // The moving picture, read whole by a face that checks it before anything is written (lcdctl); null:
    // the command reads `file`.
    std::shared_ptr<const PictureFileBytes> animation{};
    PlaySettings play{};

    std::string Parse(Arguments arguments);
    // Reads the file whole and decodes every frame, so a file that cannot be played is refused before
    // anything is written; the play sends what was read.
    void Prepare(Preparation& preparation);
    std::uint64_t ExpectedPortWrites() const { return 0; }
    void Run(CommandContext& context) const;
    // The play's figures, once it ended however it ended.
    void Summarize(RunReport& report, const CommandState& state) const;
    // "Play: frames sent 12, dropped 1", or empty before the first frame.
    static std::string Progress(const CommandState& state);
    friend bool operator==(const PlayCommand&, const PlayCommand&) = default;
};

}  // namespace lcd
