// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What each wiring makes of the last command, grouped by picture, with the command that would tell the
// faults of a group apart: the gallery behind "Which fault matches my display?".

#include <string>
#include <vector>

#include "bus/PageBuffer.h"
#include "module/FaultReplay.h"
#include "module/WiringFault.h"

namespace lcd {

struct GalleryEntry {
    PageBuffer image;
    std::vector<WiringFault> faults;  // the correct wiring, when here, first
    // For a group of two or more: which command tells them apart, or why none does. Empty otherwise.
    std::string tellApart;
};

// The correct wiring's picture first, then one entry per other picture.
std::vector<GalleryEntry> BuildFaultGallery(const ReplayTrace& lastCommand);

// Initialize LCD as the display bus sends it, for when no command has run yet.
ReplayTrace InitializeLCDTrace();

// Tries the tool's commands in a fixed order (Initialize LCD, Draw Picture after Initialize LCD, the wiring
// check), each on a module just switched on, and names the first whose pictures differ for every member.
std::string WhatTellsApart(const std::vector<WiringFault>& faults);

}  // namespace lcd
