#pragma once

#include <string>

#include "session/RunReport.h"

namespace lcd {

// What a play did, on one line, the same for lcdctl's output and the window's status line:
// "play: 30 frames sent, 2 dropped, 612.4 port writes a frame, ...".
std::string PlaySummaryLine(const PlayReport& report);

}  // namespace lcd
