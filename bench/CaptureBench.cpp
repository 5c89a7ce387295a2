// SPDX-License-Identifier: GPL-3.0-or-later
// Replaying logic-analyser captures: a large sigrok session read through libsigrok into the module, and
// the search for changes alone over samples in memory.
//
// The large capture is not committed (it unpacks to some 600 MB): bench/make-large-capture.sh makes it
// at build/bench/large-capture.sr, or LCD_LARGE_CAPTURE names another. Measure the whole process with
//     /usr/bin/time -v build/bench/capture_bench --benchmark_filter=ReplayLargeCapture
// beside `unzip -p build/bench/large-capture.sr > /dev/null`.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bus/PinListener.h"
#include "bus/StopSignal.h"
#include "capture/CaptureReplay.h"
#include "capture/EdgeFeeder.h"
#include "module/BusRecorder.h"
#include "module/ModuleModel.h"
#include "module/WiringLayer.h"

namespace {

// The chain a capture's steps go through in a session: the wiring layer in front of the module, the bus
// recorder beside them.
class CommandChain : public lcd::CaptureTarget {
  public:
    void CaptureBegins(lcd::PinLevels start, std::int64_t startNs, std::uint64_t sampleRateHz) override {
        recorder.ClearFrom(start);
        model.AssumeRunning(lcd::StepTimes::OfSamples(sampleRateHz));
        wiring.TakeLevels(start, startNs);
    }
    void CaptureEnds() override {}
    void PinsSet(lcd::PinLevels levels, lcd::LineGroup set, std::int64_t timestampNs) override {
        wiring.PinsSet(levels, set, timestampNs);
        recorder.PinsSet(levels, set, timestampNs);
    }
    lcd::ModuleModel model;
    lcd::WiringLayer wiring{model};
    lcd::BusRecorder recorder;
};

void ReplayLargeCapture(benchmark::State& state) {
    const char* named = std::getenv("LCD_LARGE_CAPTURE");
    const std::string path = named ? named : LCD_LARGE_CAPTURE_DEFAULT;
    if (!std::filesystem::is_regular_file(path)) {
        state.SkipWithError(("no capture at " + path + ": make it with bench/make-large-capture.sh").c_str());
        return;
    }
    lcd::StopSignal stop;
    lcd::CaptureSummary summary;
    for (auto _ : state) {
        CommandChain chain;
        const lcd::ModuleSnapshot before = chain.model.Snapshot();
        summary = lcd::ReplayCapture(path, {}, chain, stop);
        lcd::AddModuleFindings(summary, before, chain.model.Snapshot());
        benchmark::DoNotOptimize(summary);
    }
    state.counters["samples"] = static_cast<double>(summary.samples);
    state.counters["changes"] = static_cast<double>(summary.changes);
    state.counters["data_bytes"] = static_cast<double>(summary.latched.dataBytes);
    state.counters["samples_per_second"] =
        benchmark::Counter(static_cast<double>(summary.samples) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(ReplayLargeCapture)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

class NoListener : public lcd::PinListener {
  public:
    void PinsSet(lcd::PinLevels, lcd::LineGroup, std::int64_t) override {}
};

// 64 MiB of 2-byte samples, the module's twelve channels on bits 0-11, in which the lines change every
// state.range(0) samples: the search's own speed, without libsigrok or the module.
void FindChanges(benchmark::State& state) {
    const auto every = static_cast<std::size_t>(state.range(0));
    constexpr std::size_t Samples = 32u << 20;
    std::vector<std::uint8_t> bytes(2 * Samples);
    for (std::size_t s = 0; s < Samples; ++s) {
        const auto level = static_cast<std::uint16_t>((s / every) & 0x01FF);  // D0-D7 and E count up
        bytes[2 * s] = static_cast<std::uint8_t>(level);
        bytes[2 * s + 1] = static_cast<std::uint8_t>((level >> 8) | 0x04);
    }
    const lcd::SampleLayout layout{
        2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, lcd::SelectPolarity::ActiveHigh};
    NoListener bus;
    lcd::StopSignal stop;
    std::uint64_t changes = 0;
    for (auto _ : state) {
        lcd::EdgeFeeder feeder(layout, lcd::SampleClock(25'000'000), bus,
                               [](lcd::PinLevels, std::int64_t) {});
        feeder.Feed(bytes, stop);
        changes = feeder.Changes();
    }
    state.counters["changes"] = static_cast<double>(changes);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size()) * state.iterations());
}
BENCHMARK(FindChanges)->Arg(1000)->Arg(100)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
