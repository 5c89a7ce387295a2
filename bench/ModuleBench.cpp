// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BusTransactions.h"
#include "module/BusRecorder.h"
#include "module/ModuleModel.h"

namespace {

using lcd::testing::DataWrites;
using lcd::testing::InstructionWrites;
using lcd::testing::Left;
using lcd::testing::PortWrite;
using lcd::testing::RegisterLevels;
using lcd::testing::Right;

struct Write {
    lcd::PinLevels levels;
    lcd::LineGroup set;
    std::int64_t timestampNs;
};

// A whole screen as the display bus sends it: per page, the page and column instructions to both
// controllers, then 128 data bytes, one step per microsecond so that no timing rule is broken.
std::vector<Write> FullScreenWrites() {
    std::vector<Write> writes;
    RegisterLevels registers;
    std::int64_t now = 0;
    const auto add = [&](const std::vector<PortWrite>& transaction) {
        for (const PortWrite& write : transaction) {
            lcd::LineGroup set = lcd::LineGroup::Data;
            const lcd::PinLevels levels = registers.Write(write, set);
            writes.push_back(Write{levels, set, now});
            now += 1000;
        }
    };
    for (std::uint8_t page = 0; page < 8; ++page) {
        for (std::uint8_t select : {Left, Right}) {
            add(InstructionWrites(static_cast<std::uint8_t>(0xB8 | page), select));
            add(InstructionWrites(0x40, select));
        }
        for (int column = 0; column < 128; ++column) {
            add(DataWrites(static_cast<std::uint8_t>(column * 37 + page), column < 64 ? Left : Right));
        }
    }
    return writes;
}

void ModelDecode(benchmark::State& state) {
    const std::vector<Write> writes = FullScreenWrites();
    lcd::ModuleModel model;
    lcd::BusRecorder recorder;
    std::int64_t offset = 0;
    for (auto _ : state) {
        recorder.Clear();
        for (const Write& write : writes) {
            model.PinsSet(write.levels, write.set, write.timestampNs + offset);
            recorder.PinsSet(write.levels, write.set, write.timestampNs + offset);
        }
        offset += static_cast<std::int64_t>(writes.size()) * 1000;
        benchmark::DoNotOptimize(model.ChangeCount());
    }
    const auto total = static_cast<double>(state.iterations()) * static_cast<double>(writes.size());
    // An inverted rate is seconds per write, which the report prints with its unit ("5.1ns").
    state.counters["ns_per_port_write"] =
        benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<std::int64_t>(total));
}
BENCHMARK(ModelDecode);

}  // namespace
