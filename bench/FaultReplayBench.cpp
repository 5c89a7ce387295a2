// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include "module/FaultReplay.h"
#include "session/Session.h"

namespace {

// What the gallery does when it opens: the last command through the correct wiring and every fault,
// grouped by picture.
void ReplayThroughAllFaults(benchmark::State& state, const lcd::CommandRequest& command) {
    lcd::Session session;
    session.SetDelayText("0");
    session.Run(command);
    const lcd::BusRecorder& recorder = session.Recorder();
    const lcd::ReplayTrace trace = lcd::TraceOf(recorder);
    for (auto _ : state) {
        benchmark::DoNotOptimize(lcd::ReplayAllWirings(trace));
    }
    state.counters["writes"] = static_cast<double>(recorder.StepCount());
    state.counters["wirings"] = static_cast<double>(lcd::AllFaults().size() + 1);
}
BENCHMARK_CAPTURE(ReplayThroughAllFaults, InitializeLCD, lcd::CommandRequest{lcd::InitializeLCDCommand{}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReplayThroughAllFaults, DrawPicture, lcd::CommandRequest{lcd::DrawPictureCommand{}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
