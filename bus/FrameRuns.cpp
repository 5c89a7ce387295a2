// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameRuns.h"

namespace lcd {
namespace {

// Appends the runs of one controller's 64 columns on one page. offset is where they start in the
// buffer: for example, page 2, right half gives 2 * 128 + 64 = 320.
void AddHalfPageRuns(const PageBuffer& before, const PageBuffer& now, int page, int half,
                     std::vector<ChangedRun>& runs) {
    const int offset = page * DisplayColumns + half * ControllerColumns;
    const auto differs = [&](int y) {
        return now[static_cast<std::size_t>(offset + y)] != before[static_cast<std::size_t>(offset + y)];
    };
    int y = 0;
    while (true) {
        while (y < ControllerColumns && !differs(y)) {
            ++y;
        }
        if (y == ControllerColumns) {
            return;
        }
        const int start = y;
        int end = y;  // the run's last column, inclusive
        // Grows the run to each later changed byte whose unchanged gap is cheap enough to send,
        // and stops at the first gap that is too long. With changes at 3, 5 and 8, 3-5 is one run
        // (gap 1) and 8 starts the next (gap 2).
        for (int next = end + 1; next < ControllerColumns; ++next) {
            if (differs(next)) {
                if (!CheaperToSendThrough(next - end - 1)) {
                    break;
                }
                end = next;
            }
        }
        runs.push_back({page, half * ControllerColumns + start, end - start + 1});
        y = end + 1;
    }
}

}  // namespace

std::vector<ChangedRun> ChangedRuns(const PageBuffer& before, const PageBuffer& now) {
    std::vector<ChangedRun> runs;
    for (int page = 0; page < DisplayPages; ++page) {
        for (int half = 0; half < 2; ++half) {
            AddHalfPageRuns(before, now, page, half, runs);
        }
    }
    return runs;
}

}  // namespace lcd
