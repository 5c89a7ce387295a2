// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "HandCapture.h"
#include "RecordingListener.h"
#include "ScratchDirectory.h"
#include "capture/CaptureReplay.h"
#include "bus/StopSignal.h"
#include "module/ModuleModel.h"

namespace lcd::testing {

// Hands every write to the module and to a recorder, as a command's writes reach the model and the bus
// recorder.
class Tee : public PortWriteListener {
  public:
    Tee(PortWriteListener& first, PortWriteListener& second) : first_(first), second_(second) {}
    void PortWritten(std::uint16_t address, std::uint16_t value, std::int64_t timestampNs) override {
        first_.PortWritten(address, value, timestampNs);
        second_.PortWritten(address, value, timestampNs);
    }

  private:
    PortWriteListener& first_;
    PortWriteListener& second_;
};

// A fresh module with a recorder beside it, and a scratch folder for the captures.
class ReplayFixture : public ::testing::Test {
  protected:
    std::string Save(const HandCapture& capture, const std::string& name = "capture.vcd") const {
        const std::string path = scratch.Path(name);
        capture.Save(path);
        return path;
    }

    CaptureSummary Replay(const std::string& path, const ReplayOptions& options = {}) {
        return ReplayCapture(path, options, bus, model, stop);
    }

    ScratchDirectory scratch;
    ModuleModel model;
    RecordingListener recorded;
    Tee bus{model, recorded};
    StopSignal stop;
};

}  // namespace lcd::testing
