// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameSender.h"

#include "bus/ControllerAddressing.h"
#include "bus/DisplayBus.h"
#include "bus/Instructions.h"

namespace lcd {
namespace {

using Instruction::SetPage;
using Instruction::SetY;

constexpr std::array<DisplayHalf, 2> Halves{DisplayHalf::Left, DisplayHalf::Right};

// WriteLCDPages ends each page with 64 bytes to each controller from Y 0, so both are left on the last
// page with Y wrapped round to 0.
constexpr int PageAfterWholeFrame = DisplayPages - 1;
constexpr int YAfterWholeFrame = 0;

std::size_t At(int page, int column) {
    return static_cast<std::size_t>(page * DisplayColumns + column);
}

}  // namespace

void FrameSender::Send(DisplayBus& bus, const PageBuffer& frame) {
    const bool sendDifference = known_ && !wholeFrames_;
    // Until this send ends, what the module holds is unknown: a stop or a failure on the way leaves it so.
    known_ = false;
    if (sendDifference) {
        for (const ChangedRun& run : ChangedRuns(held_.pages, frame)) {
            SendRun(bus, frame, held_, run);
        }
    } else {
        WriteLCDPages(bus, frame);
        held_.page = {PageAfterWholeFrame, PageAfterWholeFrame};
        held_.y = {YAfterWholeFrame, YAfterWholeFrame};
    }
    held_.pages = frame;
    known_ = true;
}

void FrameSender::SendRun(DisplayBus& bus, const PageBuffer& frame, Held& held, const ChangedRun& run) {
    const std::size_t side = run.first < ControllerColumns ? 0 : 1;
    const int first = static_cast<int>(side) * ControllerColumns;
    int start = run.first - first;
    const int end = start + run.count - 1;  // the run's last column in its half, inclusive
    if (held.page[side] != run.page) {
        bus.WriteLCDCommand(static_cast<std::uint8_t>(SetPage | run.page), Halves[side]);
        held.page[side] = run.page;
    }
    if (held.y[side] < start && CheaperToSendThrough(start - held.y[side])) {
        start = held.y[side];
    } else if (held.y[side] != start) {
        bus.WriteLCDCommand(static_cast<std::uint8_t>(SetY | start), Halves[side]);
    }
    bus.CurrentColumn = static_cast<std::uint8_t>(first + start);
    bus.WriteLCDData(&frame[At(run.page, first + start)], static_cast<std::uint32_t>(end - start + 1));
    held.y[side] = (end + 1) % ControllerColumns;
}

}  // namespace lcd
