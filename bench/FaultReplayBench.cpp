#include <benchmark/benchmark.h>

#include "commands/Commands.h"
#include "gallery/FaultGallery.h"
#include "module/BusRecorder.h"
#include "module/FaultReplay.h"

namespace {

// What the gallery does when it opens: the last command through the correct wiring and every fault,
// grouped by picture.
void ReplayThroughAllFaults(benchmark::State& state, void (*command)(lcd::DisplayBus&)) {
    lcd::BusRecorder recorder(1u << 20);
    lcd::RunWithoutPort(recorder, command);
    const lcd::ReplayTrace trace = lcd::TraceOf(recorder);
    for (auto _ : state) {
        benchmark::DoNotOptimize(lcd::ReplayAllWirings(trace));
    }
    state.counters["writes"] = static_cast<double>(recorder.WriteCount());
    state.counters["wirings"] = static_cast<double>(lcd::AllFaults().size() + 1);
}
BENCHMARK_CAPTURE(ReplayThroughAllFaults, InitializeLCD, &lcd::InitLCD)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReplayThroughAllFaults, DrawPicture, &lcd::DrawPicture)->Unit(benchmark::kMillisecond);

}  // namespace
