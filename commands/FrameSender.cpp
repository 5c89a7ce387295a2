// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameSender.h"

#include <algorithm>

#include "bus/ControllerAddressing.h"
#include "bus/DisplayBus.h"

namespace lcd {
namespace {

constexpr std::uint8_t SetY = 0x40;
constexpr std::uint8_t SetPage = 0xB8;

constexpr int InstructionCost = 5;
constexpr int DataByteCost = 4;

// Sending a gap's unchanged bytes is cheaper than a Set Y to jump over them: with these costs, a gap of one.
constexpr bool CheaperToSendThrough(int gap) {
    return gap * DataByteCost < InstructionCost;
}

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
        for (int page = 0; page < DisplayPages; ++page) {
            for (std::size_t side = 0; side < Halves.size(); ++side) {
                SendHalfPage(bus, frame, held_, page, side);
            }
        }
    } else {
        WriteLCDPages(bus, frame);
        held_.page = {PageAfterWholeFrame, PageAfterWholeFrame};
        held_.y = {YAfterWholeFrame, YAfterWholeFrame};
    }
    held_.pages = frame;
    known_ = true;
}

void FrameSender::SendHalfPage(DisplayBus& bus, const PageBuffer& frame, Held& held, int page,
                               std::size_t side) {
    const int first = static_cast<int>(side) * ControllerColumns;
    const std::uint8_t* now = &frame[At(page, first)];
    const std::uint8_t* before = &held.pages[At(page, first)];
    if (std::equal(now, now + ControllerColumns, before)) {
        return;
    }
    int y = 0;
    while (true) {
        while (y < ControllerColumns && now[y] == before[y]) {
            ++y;
        }
        if (y == ControllerColumns) {
            return;
        }
        int start = y;
        int end = y;  // the run's last column, inclusive
        for (int next = end + 1; next < ControllerColumns; ++next) {
            if (now[next] != before[next]) {
                if (!CheaperToSendThrough(next - end - 1)) {
                    break;
                }
                end = next;
            }
        }
        if (held.page[side] != page) {
            bus.WriteLCDCommand(static_cast<std::uint8_t>(SetPage | page), Halves[side]);
            held.page[side] = page;
        }
        if (held.y[side] < start && CheaperToSendThrough(start - held.y[side])) {
            start = held.y[side];
        } else if (held.y[side] != start) {
            bus.WriteLCDCommand(static_cast<std::uint8_t>(SetY | start), Halves[side]);
        }
        bus.CurrentColumn = static_cast<std::uint8_t>(first + start);
        bus.WriteLCDData(now + start, static_cast<std::uint32_t>(end - start + 1));
        held.y[side] = (end + 1) % ControllerColumns;
        y = end + 1;
    }
}

}  // namespace lcd
