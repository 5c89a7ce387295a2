// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "session/RunReport.h"

namespace lcd {

// What a play did, on one line, the same for lcdctl's output and the window's status line:
// "play: 30 frames sent, 2 dropped, 612.4 port writes a frame, ...".
std::string PlaySummaryLine(const PlayReport& report);

// What a running play has done so far (Session::PlayCounts), as lcdctl's progress line and the window's
// status line follow it: "Play: frames sent 12, dropped 1".
std::string PlayProgressLine(std::uint64_t framesSent, std::uint64_t framesDropped);

}  // namespace lcd
