// SPDX-License-Identifier: GPL-3.0-or-later
// Moving pictures on the virtual module at Delay 0. For each frame sent as its difference and sent whole
// (rates counted in the thread's processor time, so that a busy machine does not blur them):
//   writes_per_frame    the port writes a frame takes (goal for the bundled animation: the difference a
//                       quarter of the whole or less);
//   frames_per_second   the rate a play reaches: with the frames made beforehand (Play...) it compares each
//                       frame with what the module holds, keeps the time and sends; decoding and converting
//                       each frame as it is played (Play...Decoding) adds MakeFrames's cost;
//   rate_of_writes_alone  the rate the same number of port writes allows when nothing else is done: the bus
//                       sending as many data bytes straight, timed between the passes of the play;
//   share_of_that_rate  the first rate over the second, the median of the passes' (goal: 0.95 or more, with
//                       the frames made beforehand).
// The play keeps its own clock, which its sleep moves on by the time slept and each reading by a little, so
// no frame is ever late or dropped and it goes as fast as it can. It plays bench/bouncing-ball.gif (made by
// tools/make_bench_animation.py), or the file named by LCD_BENCH_ANIMATION.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AdvancingSleep.h"
#include "NoPortSystemCalls.h"
#include "SteppingCounter.h"
#include "bus/DelaySource.h"
#include "bus/DisplayBus.h"
#include "bus/PinFanOut.h"
#include "bus/StopSignal.h"
#include "commands/PlayFrames.h"
#include "module/BusRecorder.h"
#include "module/ModuleModel.h"
#include "picture/PictureFrames.h"
#include "port/TDLPortIO.h"

namespace {

using lcd::testing::AdvancingSleep;
using lcd::testing::NoPortSystemCalls;
using lcd::testing::SteppingCounter;

// What a session drives on a machine with no port: the port-access component with none open, the module
// and the bus recorder, Delay 0.
struct VirtualDisplay {
    VirtualDisplay() {
        pins.Attach(port);
        pins.Attach(module);
        pins.Attach(recorder);
    }

    NoPortSystemCalls noPort;
    lcd::TDLPortIO port{noPort};
    lcd::PinFanOut pins;
    lcd::ModuleModel module;
    lcd::BusRecorder recorder;
    lcd::FixedDelayText delay{"0"};
    lcd::StopSignal stop;
    lcd::DisplayBus bus{pins, delay, stop};
};

std::string AnimationPath() {
    const char* chosen = std::getenv("LCD_BENCH_ANIMATION");
    return chosen != nullptr ? chosen : LCD_BENCH_ANIMATION_DEFAULT;
}

// The thread's own processor time: the machine's other work, which comes and goes, does not count.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// As many port writes as the pass made, made by the bus at its own pace: data bytes sent straight from
// column 0, four writes a byte, and nothing else done.
double SecondsForWritesAlone(lcd::DisplayBus& bus, std::uint64_t writes) {
    static const std::vector<std::uint8_t> bytes(128, 0x5A);
    const double start = ThreadSeconds();
    for (std::uint64_t left = writes / 4; left > 0;) {
        const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, bytes.size()));
        bus.CurrentColumn = 0;
        bus.WriteLCDData(bytes.data(), count);
        left -= count;
    }
    return ThreadSeconds() - start;
}

// The frames made beforehand and held, so that a play measures the sending alone: comparing each frame with
// the module's, the timing, and the bus.
class HeldFrames : public lcd::FrameSource {
  public:
    explicit HeldFrames(lcd::FrameSource& made) {
        while (const std::optional<lcd::TimedFrame> frame = made.Next()) {
            frames_.push_back(*frame);
        }
    }
    std::size_t FrameCount() const override { return frames_.size(); }
    std::optional<lcd::TimedFrame> Next() override {
        return next_ < frames_.size() ? std::optional(frames_[next_++]) : std::nullopt;
    }
    void Rewind() override { next_ = 0; }

  private:
    std::vector<lcd::TimedFrame> frames_;
    std::size_t next_ = 0;
};

enum class Frames { Held, DecodedAsPlayed };

void PlayAnimation(benchmark::State& state, bool wholeFrames, Frames frames) {
    std::shared_ptr<const lcd::PictureFileBytes> file;
    std::unique_ptr<HeldFrames> held;
    try {
        file = std::make_shared<const lcd::PictureFileBytes>(lcd::ReadPlayedFile(AnimationPath()));
        lcd::PictureFrames made(file, lcd::PictureOptions{});
        held = std::make_unique<HeldFrames>(made);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    VirtualDisplay display;
    // 1 ms a read: the few reads of a frame stay well within its time, and the end of each wait is reached
    // in a read or two, as it is when the clock moves by itself.
    const SteppingCounter playTime(1'000'000);
    const AdvancingSleep sleep(playTime);
    const lcd::FrameClock clock(playTime, sleep);
    std::uint64_t framesSent = 0;
    std::uint64_t writes = 0;
    double secondsPlaying = 0;
    double secondsAlone = 0;
    std::vector<double> shares;  // pass by pass, so that a burst of other work sways one pass, not the figure
    for (auto _ : state) {
        const double start = ThreadSeconds();
        std::optional<lcd::PictureFrames> decoded;
        if (frames == Frames::DecodedAsPlayed) {
            decoded.emplace(file, lcd::PictureOptions{});
        }
        held->Rewind();
        lcd::FrameSource& source = decoded ? static_cast<lcd::FrameSource&>(*decoded) : *held;
        lcd::PlayProgress progress;
        const std::uint64_t before = display.module.Snapshot().stepCount;
        lcd::PlayFrames(display.bus, source, lcd::PlaySettings{.wholeFrames = wholeFrames}, clock,
                        display.stop, progress);
        const double playing = ThreadSeconds() - start;
        secondsPlaying += playing;
        state.PauseTiming();
        framesSent += progress.framesSent;
        const std::uint64_t passWrites = display.module.Snapshot().stepCount - before;
        writes += passWrites;
        const double alone = SecondsForWritesAlone(display.bus, passWrites);
        secondsAlone += alone;
        shares.push_back(alone / playing);
        display.recorder.Clear();
        state.ResumeTiming();
    }
    state.counters["writes_per_frame"] = static_cast<double>(writes) / static_cast<double>(framesSent);
    state.counters["frames_per_second"] = static_cast<double>(framesSent) / secondsPlaying;
    state.counters["rate_of_writes_alone"] = static_cast<double>(framesSent) / secondsAlone;
    std::nth_element(shares.begin(), shares.begin() + static_cast<std::ptrdiff_t>(shares.size() / 2),
                     shares.end());
    state.counters["share_of_that_rate"] = shares[shares.size() / 2];
    state.SetLabel(file->name);
}

void PlayDifference(benchmark::State& state) {
    PlayAnimation(state, false, Frames::Held);
}
void PlayWhole(benchmark::State& state) {
    PlayAnimation(state, true, Frames::Held);
}
void PlayDifferenceDecoding(benchmark::State& state) {
    PlayAnimation(state, false, Frames::DecodedAsPlayed);
}
void PlayWholeDecoding(benchmark::State& state) {
    PlayAnimation(state, true, Frames::DecodedAsPlayed);
}
BENCHMARK(PlayDifference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlayWhole)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlayDifferenceDecoding)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlayWholeDecoding)->Unit(benchmark::kMillisecond)->UseRealTime();

// Decoding and converting alone: how many frames a second the file gives.
void MakeFrames(benchmark::State& state) {
    std::shared_ptr<const lcd::PictureFileBytes> file;
    try {
        file = std::make_shared<const lcd::PictureFileBytes>(lcd::ReadPlayedFile(AnimationPath()));
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    std::uint64_t made = 0;
    for (auto _ : state) {
        lcd::PictureFrames frames(file, lcd::PictureOptions{});
        while (frames.Next()) {
            ++made;
        }
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kIsRate);
}
BENCHMARK(MakeFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
