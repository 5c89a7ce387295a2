// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleSnapshot.h"

namespace lcd {

// Maps each kind to its counter; Unknown, and any value outside the named kinds, falls through to
// unknownInstructions.
std::uint64_t& LatchCounts::Instructions(InstructionKind kind) {
    switch (kind) {
        case InstructionKind::DisplayOnOff:
            return displayOnOff;
        case InstructionKind::SetY:
            return setY;
        case InstructionKind::SetPage:
            return setPage;
        case InstructionKind::StartLine:
            return startLine;
        case InstructionKind::Unknown:
            break;
    }
    return unknownInstructions;
}

bool ModuleSnapshot::PixelOn(int x, int y) const {
    if (x < 0 || x >= 128 || y < 0 || y >= 64) {
        return false;
    }
    // Columns 0-63 belong to the left controller and 64-127 to the right one, each half using x %
    // 64 as its own Y.
    const ControllerState& controller = controllers[static_cast<std::size_t>(x / 64)];
    if (!controller.displayOn) {
        return false;
    }
    const int line = (controller.startLine + y) % 64;
    const std::uint8_t byte = controller.ram[static_cast<std::size_t>((line / 8) * 64 + x % 64)];
    return (byte >> (line % 8)) & 0x01;
}

// Re-packs the image through PixelOn, so switched-off halves and the start line's scroll both
// appear in the result.
PageBuffer ModuleSnapshot::VisiblePages() const {
    PageBuffer pages{};
    for (int y = 0; y < DisplayRows; ++y) {
        for (int x = 0; x < DisplayColumns; ++x) {
            if (PixelOn(x, y)) {
                pages[static_cast<std::size_t>((y / 8) * DisplayColumns + x)] |=
                    static_cast<std::uint8_t>(1u << (y % 8));
            }
        }
    }
    return pages;
}

}  // namespace lcd
