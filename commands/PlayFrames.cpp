// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayFrames.h"

#include <stdexcept>

#include "bus/ControllerAddressing.h"
#include "bus/DisplayBus.h"
#include "bus/StopSignal.h"
#include "commands/FrameSender.h"

namespace lcd {
namespace {

// The end of a wait is found by reading the counter rather than by sleeping: a sleep may overrun by a
// scheduler's time slice.
constexpr std::int64_t ReadThroughNs = 1'000'000;

constexpr std::int64_t NanosecondsPerSecond = 1'000'000'000;

class StopSignalSleep : public FrameSleep {
  public:
    void Sleep(std::chrono::nanoseconds duration, const StopSignal& stop) const override {
        stop.Pause(std::chrono::duration_cast<std::chrono::milliseconds>(duration));
    }
};

}  // namespace

const FrameSleep& ThreadSleep() {
    static const StopSignalSleep sleep;
    return sleep;
}

FrameClock::FrameClock(const PerformanceCounter& counter, const FrameSleep& sleep)
    : counter_(counter), sleep_(sleep) {
    if (!counter_.Frequency(ticksPerSecond_)) {
        ticksPerSecond_ = 0;
    }
}

std::int64_t FrameClock::NowNs() const {
    std::int64_t ticks = 0;
    if (ticksPerSecond_ <= 0 || !counter_.Read(ticks)) {
        throw std::runtime_error("the performance counter cannot be read");
    }
    // Whole seconds and the rest apart, so that no product overflows.
    return ticks / ticksPerSecond_ * NanosecondsPerSecond +
           ticks % ticksPerSecond_ * NanosecondsPerSecond / ticksPerSecond_;
}

void FrameClock::WaitUntil(std::int64_t momentNs, const StopSignal& stop) const {
    for (std::int64_t now = NowNs(); now < momentNs; now = NowNs()) {
        stop.ThrowIfRequested();
        if (momentNs - now > ReadThroughNs) {
            sleep_.Sleep(std::chrono::nanoseconds(momentNs - now - ReadThroughNs), stop);
        }
    }
}

void PlayFrames(DisplayBus& bus, FrameSource& frames, const PlaySettings& settings, const FrameClock& clock,
                const StopSignal& stop, PlayProgress& progress) {
    FrameSender sender(settings.wholeFrames);
    SetLCDStartLine(bus, 0);
    const std::int64_t start = clock.NowNs();
    // However the play ends, its time is counted up to then.
    struct ElapsedAtEnd {
        const FrameClock& clock;
        std::int64_t start;
        PlayProgress& progress;
        ~ElapsedAtEnd() {
            try {
                progress.elapsedNs = clock.NowNs() - start;
            } catch (const std::runtime_error&) {
                // The counter failed; the error that ended the play says so.
            }
        }
    } const elapsed{clock, start, progress};

    std::int64_t due = start;
    for (std::uint32_t pass = 0; settings.loops == 0 || pass < settings.loops; ++pass) {
        if (pass > 0) {
            frames.Rewind();
        }
        const bool lastPass = settings.loops != 0 && pass + 1 == settings.loops;
        std::size_t made = 0;
        while (const std::optional<TimedFrame> frame = frames.Next()) {
            stop.ThrowIfRequested();
            ++made;
            const std::chrono::nanoseconds duration =
                settings.frameDuration.count() > 0 ? settings.frameDuration : frame->duration;
            const std::int64_t ends = due + duration.count();
            const bool lastFrame = lastPass && made == frames.FrameCount();
            std::int64_t now = clock.NowNs();
            if (now >= ends && !lastFrame) {
                ++progress.framesDropped;
            } else {
                if (now < due) {
                    clock.WaitUntil(due, stop);
                    now = clock.NowNs();
                }
                sender.Send(bus, frame->pages);
                bus.Finish();  // shown when its time comes, not whenever a transport sends it on
                const std::int64_t sent = clock.NowNs();
                progress.sendingNs += sent - now;
                ++progress.framesSent;
                now = sent;
            }
            due = ends;
            progress.elapsedNs = now - start;
        }
        if (made == 0) {
            throw std::runtime_error("the picture gave no frame to play");
        }
    }
    clock.WaitUntil(due, stop);
}

}  // namespace lcd
