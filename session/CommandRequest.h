// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "capture/CaptureReplay.h"
#include "commands/Commands.h"
#include "commands/PlayFrames.h"
#include "drawing/BitmapToShow.h"
#include "drawing/GrayPicture.h"
#include "drawing/PictureFrames.h"
#include "drawing/PictureOptions.h"

namespace lcd {

// One command with everything it reads, taken when a person asked for it: the window snapshots its
// controls into one, lcdctl its arguments.
struct CommandRequest {
    CommandKind kind = CommandKind::InitializeLCD;
    // Write Text: the lines for the eight pages (UTF-8), and the font.
    std::vector<std::string> lines{};
    bool smallFont = false;
    // Show BMP and Show picture: the picture file. Replay capture: the capture file.
    std::string file{};
    // Show BMP: how much of its picture a face previews (none when empty). A face that read the file
    // already (lcdctl, before anything is written) hands in what it read, which is then what is sent: the
    // file is read once.
    QSize previewSize{};
    std::shared_ptr<const BitmapToShow> bitmap{};
    // Test: the pause after each step. Wiring check: how long each picture stays, unless untilNext.
    std::chrono::milliseconds pause = TestStepPause;
    // Wiring check: each picture stays until the person asks for the next (Session::AllowNextStep).
    bool untilNext = false;
    // Show picture and Play: the converter's options. A face that decoded the file already (lcdctl, before
    // anything is written; the window's dialog, for its preview) hands in the picture it laid on the display
    // with these options' geometry, which is then what is sent; otherwise the command decodes the file.
    PictureOptions picture{};
    std::shared_ptr<const GrayPicture> grayPicture{};
    // Play: the moving picture, read whole by a face that checks it before anything is written (lcdctl), or
    // read here from `file` when none is given; how it plays.
    std::shared_ptr<const PictureFileBytes> animation{};
    PlaySettings play{};
    // Replay capture: which channels carry the signals, how the selects work, the format if named.
    ReplayOptions replay{};

    friend bool operator==(const CommandRequest&, const CommandRequest&) = default;
};

}  // namespace lcd
