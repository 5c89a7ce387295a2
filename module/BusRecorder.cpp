// SPDX-License-Identifier: GPL-3.0-or-later
#include "BusRecorder.h"

#include "files/SaveFile.h"
#include "module/VcdWriter.h"

namespace lcd {

BusRecorder::BusRecorder(std::size_t maxSteps) : maxSteps_(maxSteps) {
    // Only the pages that recording touches become resident, so the full reservation costs little.
    steps_.reserve(maxSteps_);
}

void BusRecorder::Clear() {
    ClearFrom(levels_);
}

void BusRecorder::ClearFrom(PinLevels levels) {
    steps_.clear();
    overflowed_ = false;
    startLevels_ = levels;
    levels_ = levels;
}

void BusRecorder::WriteVcd(std::ostream& out) const {
    lcd::WriteVcd(out, VcdRecording{steps_, startLevels_, overflowed_});
}

void BusRecorder::SaveVcd(const std::string& path) const {
    SaveFileAtomically(path, [this](std::ostream& out) { WriteVcd(out); });
}

}  // namespace lcd
