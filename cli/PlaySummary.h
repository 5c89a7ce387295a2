// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "session/RunReport.h"

namespace lcd::cli {

// What a play did, on one line: "play: 30 frames sent, 2 dropped, 612.4 port writes a frame, ...".
std::string PlaySummaryLine(const PlayReport& report);

}  // namespace lcd::cli
