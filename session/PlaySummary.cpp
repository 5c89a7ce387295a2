// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlaySummary.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace lcd {

std::string PlaySummaryLine(const PlayReport& report) {
    // The busy share is the total sending time over the play's time, as a percentage: ms a frame ×
    // frames ÷ 10 ÷ seconds. For example, 2 ms × 30 frames ÷ 10 ÷ 0.5 s gives 12, which is 60 ms
    // out of 500 ms. A play of zero seconds gives 0, so there is no division by zero.
    const double busy = report.seconds > 0 ? report.sendingMsPerFrame *
                                                 static_cast<double>(report.framesSent) / 10 / report.seconds
                                           : 0;
    std::ostringstream line;
    // The classic locale keeps the decimal point a '.' and adds no digit grouping, whatever the
    // program's global locale is.
    line.imbue(std::locale::classic());
    // A setprecision stays in force until the next one, so frames a second and ms a frame are both
    // printed with two decimals.
    line << std::fixed << "play: " << report.framesSent << (report.framesSent == 1 ? " frame" : " frames")
         << " sent, " << report.framesDropped << " dropped, " << std::setprecision(1)
         << report.portWritesPerFrame << " port writes a frame, " << std::setprecision(2)
         << report.framesPerSecond << " frames a second; sending took " << report.sendingMsPerFrame
         << " ms a frame, " << std::setprecision(1) << busy << " % of the play";
    return line.str();
}

std::string PlayProgressLine(std::uint64_t framesSent, std::uint64_t framesDropped) {
    return "Play: frames sent " + std::to_string(framesSent) + ", dropped " + std::to_string(framesDropped);
}

}  // namespace lcd
