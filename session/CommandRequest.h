#pragma once

#include <QSize>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "capture/CaptureReplay.h"
#include "commands/Commands.h"
#include "drawing/BitmapToShow.h"

namespace lcd {

// One command with everything it reads, taken when a person asked for it: the window snapshots its
// controls into one, lcdctl its arguments.
struct CommandRequest {
    CommandKind kind = CommandKind::InitializeLCD;
    // Write Text: the lines for the eight pages (UTF-8), and the font.
    std::vector<std::string> lines{};
    bool smallFont = false;
    // Show BMP: the bitmap file, and how much of its picture a face previews (none when empty). A face
    // that read the file already (lcdctl, before anything is written) hands in what it read, which is
    // then what is sent: the file is read once. Replay capture: the capture file.
    std::string file{};
    QSize previewSize{};
    std::shared_ptr<const BitmapToShow> bitmap{};
    // Test: the pause after each step. Wiring check: how long each picture stays, unless untilNext.
    std::chrono::milliseconds pause = TestStepPause;
    // Wiring check: each picture stays until the person asks for the next (Session::AllowNextStep).
    bool untilNext = false;
    // Replay capture: which channels carry the signals, how the selects work, the format if named.
    ReplayOptions replay{};

    friend bool operator==(const CommandRequest&, const CommandRequest&) = default;
};

}  // namespace lcd
