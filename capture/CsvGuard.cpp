// SPDX-License-Identifier: GPL-3.0-or-later
#include "CsvGuard.h"

#include "capture/CaptureError.h"

namespace lcd {

void CsvGuard::Check(std::string_view bytes) {
    for (const char c : bytes) {
        if (c == '\n' || c == '\r') {
            // A line end of two bytes makes an empty line, which counts for nothing.
            line_ += c == '\n' ? 1 : 0;
            lineBytes_ = 0;
            columns_ = 1;
            separatorMatched_ = 0;
            continue;
        }
        if (++lineBytes_ > MaxLineBytes) {
            throw CaptureError("its line " + std::to_string(line_) + " is longer than " +
                               std::to_string(MaxLineBytes / 1024) + " KB; no capture's line is");
        }
        // A simple search: a separator that starts again inside itself ("aab" in "aaab") is missed, which
        // only lets a line through.
        separatorMatched_ =
            c == separator_[separatorMatched_] ? separatorMatched_ + 1 : (c == separator_[0] ? 1 : 0);
        if (separatorMatched_ == separator_.size()) {
            separatorMatched_ = 0;
            if (++columns_ > MaxColumns) {
                throw CaptureError(
                    "its line " + std::to_string(line_) + " has more than " + std::to_string(MaxColumns) +
                    " columns; a replay reads at most that many (libsigrok keeps 4 Mi samples of "
                    "every column of the first line)");
            }
        }
    }
}

}  // namespace lcd
