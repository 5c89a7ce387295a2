// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "HandCapture.h"
#include "RecordingListener.h"
#include "ScratchDirectory.h"
#include "bus/StopSignal.h"
#include "capture/CaptureReplay.h"
#include "module/ModuleModel.h"

namespace lcd::testing {

// A module (and something beside it) fed a capture as a session feeds its own: taken as running with
// the capture's first levels, then every step.
class ModuleTarget : public CaptureTarget {
  public:
    ModuleTarget(ModuleModel& model, PinListener& beside) : model_(model), beside_(beside) {}
    void CaptureBegins(PinLevels start, std::int64_t, std::uint64_t sampleRateHz) override {
        model_.AssumeRunning(StepTimes::OfSamples(sampleRateHz));
        model_.TakeLevels(start);
    }
    void CaptureEnds() override {}
    void PinsSet(PinLevels levels, LineGroup set, std::int64_t timestampNs) override {
        model_.PinsSet(levels, set, timestampNs);
        beside_.PinsSet(levels, set, timestampNs);
    }

  private:
    ModuleModel& model_;
    PinListener& beside_;
};

// Replays a capture into the module and completes the summary with what the module made of it.
inline CaptureSummary ReplayInto(const std::string& path, const ReplayOptions& options, ModuleModel& model,
                                 PinListener& beside, const StopSignal& stop) {
    const ModuleSnapshot before = model.Snapshot();
    ModuleTarget target(model, beside);
    CaptureSummary summary = ReplayCapture(path, options, target, stop);
    AddModuleFindings(summary, before, model.Snapshot());
    return summary;
}

// A fresh module with a recorder beside it, and a scratch folder for the captures.
class ReplayFixture : public ::testing::Test {
  protected:
    std::string Save(const HandCapture& capture, const std::string& name = "capture.vcd") const {
        const std::string path = scratch.Path(name);
        capture.Save(path);
        return path;
    }

    CaptureSummary Replay(const std::string& path, const ReplayOptions& options = {}) {
        return ReplayInto(path, options, model, recorded, stop);
    }

    ScratchDirectory scratch;
    ModuleModel model;
    RecordingListener recorded;
    StopSignal stop;
};

}  // namespace lcd::testing
