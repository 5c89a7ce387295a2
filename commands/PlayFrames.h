// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "bus/PerformanceCounter.h"
#include "picture/FrameSource.h"

namespace lcd {

class DisplayBus;
class StopSignal;

// The part of a wait between frames that gives the processor away. A stop request ends it at once, with
// CommandStopped.
class FrameSleep {
  public:
    virtual ~FrameSleep() = default;
    // Sleeps about this long (never much longer), unless a stop is asked for first.
    virtual void Sleep(std::chrono::nanoseconds duration, const StopSignal& stop) const = 0;
};

// The thread sleeps on the stop signal, in whole milliseconds.
const FrameSleep& ThreadSleep();

// A play's time: the readings of the counter the bus waits on, in nanoseconds.
class FrameClock {
  public:
    // Both must outlive the clock. The counter's frequency is read once, here.
    FrameClock(const PerformanceCounter& counter, const FrameSleep& sleep);

    // Throws std::runtime_error when the counter cannot be read.
    std::int64_t NowNs() const;

    // Returns once the counter reaches the moment: it sleeps most of the way and reads the counter through
    // the last millisecond or so. Throws CommandStopped when a stop is asked for first.
    void WaitUntil(std::int64_t momentNs, const StopSignal& stop) const;

  private:
    const PerformanceCounter& counter_;
    const FrameSleep& sleep_;
    std::int64_t ticksPerSecond_ = 0;  // 0 when the counter cannot say
};

struct PlaySettings {
    std::uint32_t loops = 1;                    // passes through the frames; 0: until stopped
    std::chrono::nanoseconds frameDuration{0};  // every frame's, for a rate asked for; 0: each frame's own
    bool wholeFrames = false;                   // every frame sent whole (WriteLCDPages), to compare

    friend bool operator==(const PlaySettings&, const PlaySettings&) = default;
};

// What a play has done so far; it adds to these as it goes, and any thread may read them.
struct PlayProgress {
    std::atomic<std::uint64_t> framesSent{0};
    std::atomic<std::uint64_t> framesDropped{0};  // skipped because their time had passed
    std::atomic<std::int64_t> elapsedNs{0};       // since the first frame was due
    std::atomic<std::int64_t> sendingNs{0};       // of which the bus spent sending frames

    void Reset() {
        framesSent = 0;
        framesDropped = 0;
        elapsedNs = 0;
        sendingNs = 0;
    }
};

// Plays the frames on the display: the start line to 0, then each frame at its time (the first at once,
// each next one when the one before has had its duration), through a FrameSender, pass after pass, and
// waits out the last frame's duration. A frame whose time has passed by the time it is made (the bus or
// the decoding could not keep up) is dropped, never the play's last one; the frame after it is sent as the
// difference from what the module holds. A stop ends the play, in a wait or after the byte being sent,
// with CommandStopped; a frame that cannot be made ends it with that error. Either way the module shows
// whole frames (the last one sent whole, or partly overwritten by the next, byte by byte).
void PlayFrames(DisplayBus& bus, FrameSource& frames, const PlaySettings& settings, const FrameClock& clock,
                const StopSignal& stop, PlayProgress& progress);

}  // namespace lcd
