// SPDX-License-Identifier: GPL-3.0-or-later
// The Arduino bridge in a simulated ATmega328P at 1,000,000 baud: a full screen (Draw Picture's writes,
// 32 instructions and 1024 data bytes) as frames, timed in simulated time, never the machine's: from the
// first byte on the line to the last step on the pins, against the line's own limit for the bytes sent
// (10 bits a byte). At a Delay of 0 it also reports the shortest times the controller's pins saw.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>

#include "SimulatedBoard.h"
#include "port/BridgeChannel.h"

namespace {

using namespace std::chrono_literals;
using lcd::bridge::Step;
using Board = lcd::testing::SimulatedBoard;
using Pin = Board::Pin;

// Adds one write to the encoder as four pin steps: the data last held with the new lines, then the
// new value, then E raised, then E lowered, so the value settles before E's rise and stays through
// its fall. An instruction gets a fifth step that clears the data lines while keeping the same
// selects.
void Write(lcd::bridge::Encoder& encoder, std::uint8_t lines, std::uint8_t value, bool instruction) {
    const std::uint8_t before = encoder.Held().data;
    const auto high = static_cast<std::uint8_t>(lines | lcd::bridge::LineE);
    for (const Step step : {Step{before, lines}, Step{value, lines}, Step{value, high}, Step{value, lines}}) {
        encoder.AddStep(step);
    }
    if (instruction) {
        encoder.AddStep(Step{0, lines});
    }
}

// The shortest of each time the controller has a minimum for, in nanoseconds.
struct Shortest {
    // Every field starts at the largest double so that the first measured time replaces it; a time
    // never measured stays at that value.
    double eHigh = std::numeric_limits<double>::max();
    double eLow = eHigh, cycle = eHigh, dataSetup = eHigh, addressSetup = eHigh;
};

// Walks the pin changes in order and remembers the cycle of the last E rise, the last E fall, the
// last data-pin change and the last change on any other pin. Each E edge is measured against
// these; with a rise at cycle 100 and a fall at 108, eHigh is 8 × 62.5 = 500 ns.
Shortest Measure(const std::vector<Board::PinChange>& changes) {
    const auto ns = [](std::uint64_t cycles) { return static_cast<double>(cycles) * 62.5; };
    Shortest shortest;
    std::uint64_t rise = 0, fall = 0, data = 0, address = 0;
    bool first = true;
    for (const Board::PinChange& change : changes) {
        if (change.pin == Pin::E && change.level) {
            // The first rise has no earlier rise or fall, so low time and cycle are measured only
            // from the second rise on.
            if (!first) {
                shortest.eLow = std::min(shortest.eLow, ns(change.cycle - fall));
                shortest.cycle = std::min(shortest.cycle, ns(change.cycle - rise));
            }
            shortest.dataSetup = std::min(shortest.dataSetup, ns(change.cycle - data));
            shortest.addressSetup = std::min(shortest.addressSetup, ns(change.cycle - address));
            rise = change.cycle;
            first = false;
        } else if (change.pin == Pin::E) {
            shortest.eHigh = std::min(shortest.eHigh, ns(change.cycle - rise));
            fall = change.cycle;
        } else {
            (change.pin <= Pin::DB7 ? data : address) = change.cycle;
        }
    }
    return shortest;
}

// The Delay is the benchmark argument; FullScreen runs once with Delay 0 and once with Delay 1.
void FullScreen(benchmark::State& state) {
    const auto delay = static_cast<std::uint32_t>(state.range(0));
    Board board(LCD_BRIDGE_FIRMWARE);
    lcd::bridge::BridgeChannel channel(board);
    // The encoder starts from the pin levels the bridge reports holding, so its first step agrees
    // with the pins.
    lcd::bridge::Encoder encoder(channel.Connect().held);
    encoder.SetDelay(delay);
    // The frames carrying the Delay are sent and finished before the timed loop, so they count
    // neither in the time nor in the bytes.
    channel.Send(encoder.TakeFrames());
    channel.Finish(1000ms);
    double bytes = 0, time = 0;
    Shortest shortest;
    const auto send = [&](const std::vector<lcd::bridge::Frame>& frames) {
        for (const lcd::bridge::Frame& frame : frames) {
            bytes += static_cast<double>(frame.size());
        }
        channel.Send(frames);
    };
    for (auto _ : state) {
        board.ClearChanges();
        const std::uint64_t start = board.Cycle();
        // bytes and time are reset in every pass, so the counters report the last of the three
        // passes.
        bytes = 0;
        for (std::uint8_t page = 0; page < 8; ++page) {
            // Both controllers get the page and column-0 instructions, so 8 pages × 2 values × 2
            // controllers make 32 instructions.
            for (const std::uint8_t value : {std::uint8_t(0xB8 | page), std::uint8_t{0x40}}) {
                Write(encoder, lcd::bridge::LineCS1, value, true);
                Write(encoder, lcd::bridge::LineCS2, value, true);
            }
            for (int column = 0; column < 128; ++column) {
                const std::uint8_t selects = column < 64 ? lcd::bridge::LineCS1 : lcd::bridge::LineCS2;
                Write(encoder, static_cast<std::uint8_t>(selects | lcd::bridge::LineDI),
                      static_cast<std::uint8_t>(page * 128 + column * 37), false);
            }
            // Frames are sent after each page rather than after the whole screen.
            send(encoder.TakeFrames());
        }
        // Flush releases whatever the encoder still holds, so that the screen's last steps reach
        // the pins.
        encoder.Flush();
        send(encoder.TakeFrames());
        channel.Finish(1000ms);
        std::uint64_t lastStep = start;
        // The pass ends at the last pin change; if there were none, the time is 0.
        for (const Board::PinChange& change : board.Changes()) {
            lastStep = change.cycle;
        }
        time = static_cast<double>(lastStep - start) / BRIDGE_F_CPU;
        state.SetIterationTime(time);
        shortest = Measure(board.Changes());
        if (board.Overruns() != 0) {
            state.SkipWithError("the firmware lost received bytes");
        }
    }
    // The time the bytes alone would take on the line, which the measured time is divided by.
    const double lineLimit = bytes * static_cast<double>(board.CyclesPerByte()) / BRIDGE_F_CPU;
    state.counters["bytes_sent"] = bytes;
    state.counters["line_limit_ms"] = lineLimit * 1000;
    state.counters["times_line_limit"] = time / lineLimit;
    state.counters["shortest_e_high_ns"] = shortest.eHigh;
    state.counters["shortest_e_low_ns"] = shortest.eLow;
    state.counters["shortest_cycle_ns"] = shortest.cycle;
    state.counters["shortest_data_setup_ns"] = shortest.dataSetup;
    state.counters["shortest_address_setup_ns"] = shortest.addressSetup;
}
BENCHMARK(FullScreen)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
