// SPDX-License-Identifier: GPL-3.0-or-later
#include "BusRecorder.h"

#include "files/SaveFile.h"
#include "module/VcdWriter.h"

namespace lcd {

BusRecorder::BusRecorder(std::size_t maxWrites) : maxWrites_(maxWrites) {
    // Only the pages that recording touches become resident, so the full reservation costs little.
    writes_.reserve(maxWrites_);
}

void BusRecorder::Clear() {
    writes_.clear();
    overflowed_ = false;
    startControl_ = control_;
    startData_ = data_;
}

void BusRecorder::WriteVcd(std::ostream& out) const {
    lcd::WriteVcd(out, VcdRecording{writes_, startControl_, startData_, overflowed_});
}

void BusRecorder::SaveVcd(const std::string& path) const {
    SaveFileAtomically(path, [this](std::ostream& out) { WriteVcd(out); });
}

}  // namespace lcd
