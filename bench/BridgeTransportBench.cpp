// SPDX-License-Identifier: GPL-3.0-or-later
// The tool's own transport (--port bridge) on the Arduino bridge in a simulated ATmega328P at 1,000,000 baud,
// the commands run by the tool's session, timed in simulated time, never the machine's:
//   FullScreen/DELAY   Draw Picture, from the command's start to the last step on the pins, against the
//                      line's own limit for the bytes the transport sent (10 bits a byte);
//   Play/FPS           a play of bench/bouncing-ball.gif (or LCD_BENCH_ANIMATION) at Delay 1, each frame sent
//                      as its difference and waited for on the pins: at the file's own frame times (FPS 0) or
//                      asked for FPS frames a second, dropping the frames whose time has passed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "BoardOnTheBus.h"
#include "picture/PictureFrames.h"
#include "port/BridgeTransport.h"
#include "session/Session.h"

namespace {

using lcd::testing::BoardCounter;
using lcd::testing::BoardKernel;
using lcd::testing::BoardSleep;
using Board = lcd::testing::SimulatedBoard;

// The board, and the tool's session on it through its own transport.
struct OnTheBoard {
    OnTheBoard() {
        if (session.OpenPort(lcd::PortRequest{&lcd::BridgeRow, {}})) {
            throw std::runtime_error("the simulated board did not open as the port");
        }
    }
    Board board{LCD_BRIDGE_FIRMWARE};
    BoardKernel kernel{board};
    BoardCounter counter{board};
    BoardSleep sleep{board};
    lcd::Session session{kernel, counter, sleep};
};

void FullScreen(benchmark::State& state) {
    OnTheBoard on;
    on.session.SetDelayText(std::to_string(state.range(0)));
    on.session.Run(lcd::ClearDisplayCommand{});  // the Delay set on the board, the line quiet
    double bytes = 0, seconds = 0;
    for (auto _ : state) {
        on.board.ClearChanges();
        const std::uint64_t sentBefore = on.board.BytesSent();
        const std::uint64_t start = on.board.Cycle();
        const lcd::RunReport report = on.session.Run(lcd::DrawPictureCommand{});
        if (report.outcome != lcd::RunOutcome::Done || on.board.Changes().empty()) {
            state.SkipWithError(report.error.empty() ? "nothing reached the pins" : report.error.c_str());
            return;
        }
        bytes = static_cast<double>(on.board.BytesSent() - sentBefore);
        seconds = static_cast<double>(on.board.Changes().back().cycle - start) / BRIDGE_F_CPU;
        state.SetIterationTime(seconds);
    }
    const double lineLimit = bytes * static_cast<double>(on.board.CyclesPerByte()) / BRIDGE_F_CPU;
    state.counters["bytes_sent"] = bytes;
    state.counters["line_limit_ms"] = lineLimit * 1000;
    state.counters["times_line_limit"] = seconds / lineLimit;
    state.counters["overruns"] = static_cast<double>(on.board.Overruns());
}
BENCHMARK(FullScreen)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

std::string AnimationPath() {
    const char* chosen = std::getenv("LCD_BENCH_ANIMATION");
    return chosen != nullptr ? chosen : LCD_BENCH_ANIMATION_DEFAULT;
}

void Play(benchmark::State& state) {
    OnTheBoard on;
    on.session.SetDelayText("1");
    lcd::PlayCommand play{};
    try {
        play.animation = std::make_shared<const lcd::PictureFileBytes>(lcd::ReadPlayedFile(AnimationPath()));
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    if (state.range(0) > 0) {
        play.play.frameDuration = std::chrono::nanoseconds(1'000'000'000 / state.range(0));
    }
    lcd::PlayReport figures;
    for (auto _ : state) {
        const lcd::RunReport report = on.session.Run(play);
        if (report.outcome != lcd::RunOutcome::Done || !report.play) {
            state.SkipWithError(report.error.c_str());
            return;
        }
        figures = *report.play;
        state.SetIterationTime(figures.seconds);
    }
    state.counters["frames_sent"] = static_cast<double>(figures.framesSent);
    state.counters["frames_dropped"] = static_cast<double>(figures.framesDropped);
    state.counters["frames_per_second"] = figures.framesPerSecond;
    state.counters["writes_per_frame"] = figures.portWritesPerFrame;
    state.counters["sending_ms_per_frame"] = figures.sendingMsPerFrame;
}
BENCHMARK(Play)->Arg(0)->Arg(1000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
