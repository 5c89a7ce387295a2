// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace lcd {

// libsigrok reads a sigrok session's logic samples from the chunks logic-1-1, logic-1-2, ... in turn and
// takes the first one missing, or one it cannot read, for the end: a session that lost a chunk in the
// middle would be replayed in part as if whole. This reads the session's list of files itself.
//
// Returns how many bytes of logic samples its chunks hold (for the reading to be checked against); throws
// CaptureError naming the first chunk missing before the last one.
std::uint64_t SessionLogicBytes(const std::string& path);

}  // namespace lcd
