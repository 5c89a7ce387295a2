// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "bus/PinListener.h"

namespace lcd {

struct RecordedStep {
    std::int64_t timestampNs;
    PinLevels levels;
    LineGroup set;
};

// Records the steps of the last command, for export as a value change dump of the module's pins and for
// a replay through other wirings.
//
// Recording is an append to a vector reserved up front; past MaxBytes it stops and says so through
// Overflowed, so a long command cannot eat the machine's memory.
//
// Threads: PinsSet runs on the driving thread. Everything else (Clear, the counts, the export) is for
// the window's thread while no command runs: the buffer is not guarded.
class BusRecorder : public PinListener {
  public:
    static constexpr std::size_t MaxBytes = 64u << 20;
    static constexpr std::size_t MaxSteps = MaxBytes / sizeof(RecordedStep);

    explicit BusRecorder(std::size_t maxSteps = MaxSteps);

    void PinsSet(PinLevels levels, LineGroup set, std::int64_t timestampNs) override {
        if (steps_.size() == maxSteps_) {
            overflowed_ = true;
        } else {
            steps_.push_back(RecordedStep{timestampNs, levels, set});
        }
        // Tracked even past the limit, so that the next recording starts from the true levels.
        levels_ = levels;
    }

    // Starts a new command's recording, from the levels the last one left.
    void Clear();
    // Starts a new recording from the given levels (where a capture's replay begins).
    void ClearFrom(PinLevels levels);
    std::size_t StepCount() const { return steps_.size(); }
    bool Overflowed() const { return overflowed_; }
    const std::vector<RecordedStep>& Steps() const { return steps_; }
    // The levels as they stood when this recording began.
    PinLevels StartLevels() const { return startLevels_; }

    void WriteVcd(std::ostream& out) const;
    // Writes the trace whole or not at all: on a failure nothing is left behind, an earlier file of that
    // name stays as it was, and std::runtime_error names the file and the reason.
    void SaveVcd(const std::string& path) const;

  private:
    std::size_t maxSteps_;
    std::vector<RecordedStep> steps_;
    bool overflowed_ = false;
    PinLevels startLevels_ = IdleLevels;  // when this recording began
    PinLevels levels_ = IdleLevels;       // now
};

}  // namespace lcd
