#include <benchmark/benchmark.h>

#include <functional>

#include "commands/Commands.h"
#include "display/DelaySource.h"
#include "display/DisplayBus.h"
#include "display/StopSignal.h"
#include "display/TDLPortIO.h"
#include "module/BusRecorder.h"
#include "module/FaultReplay.h"

namespace {

// A command's writes as the window records them, on a port that is never opened.
void Record(lcd::BusRecorder& recorder, const std::function<void(lcd::DisplayBus&)>& command) {
    lcd::TDLPortIO port;
    lcd::FixedDelayText delay("0");
    lcd::StopSignal stop;
    lcd::DisplayBus bus(port, delay, stop);
    port.AttachListener(recorder);
    command(bus);
}

// What the gallery does when it opens: the last command through the correct wiring and every fault,
// grouped by picture.
void ReplayThroughAllFaults(benchmark::State& state, void (*command)(lcd::DisplayBus&)) {
    lcd::BusRecorder recorder(1u << 20);
    Record(recorder, command);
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
