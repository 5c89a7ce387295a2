// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Replays a logic analyser's capture of a module's bus: the capture is read through libsigrok (a sigrok
// session, a VCD file, or any other format libsigrok reads), streamed, never held whole, and fed edge by
// edge as steps of the module's pins at the samples' times (EdgeFeeder.h), to a target that follows them
// as it follows the display bus: the virtual module behind its wiring, the bus recorder.
//
// A capture starts with the module already running: the target takes the module as running (RAM never
// written shows unlit; a half whose on/off the capture never sets is taken as on, and the summary says
// so), with its timing checks in the capture's own time, from sample 0 at 0 ns. A capture without a
// sample rate is replayed all the same, with no timing checks.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bus/PinListener.h"
#include "capture/ChannelMap.h"
#include "capture/EdgeFeeder.h"
#include "module/ModuleSnapshot.h"

namespace lcd {

class StopSignal;

// Where a capture's steps go.
class CaptureTarget : public PinListener {
  public:
    // Once, before the first step: the levels the capture began with, taken with no edge, the time of its
    // first sample, and its sample rate, which the steps' times have (0: the capture gives none, and the
    // steps carry no time).
    virtual void CaptureBegins(PinLevels start, std::int64_t startNs, std::uint64_t sampleRateHz) = 0;
    // Once after CaptureBegins, however the replay ended: the pins go back to what drove them before.
    virtual void CaptureEnds() = 0;
};

struct ReplayOptions {
    ChannelMap channels;  // capture channels named otherwise than the signals (ParseChannelMap)
    SelectPolarity selects = SelectPolarity::ActiveHigh;
    std::string inputFormat;  // "" to tell the format by the file's content; else see InputFormat.h

    friend bool operator==(const ReplayOptions&, const ReplayOptions&) = default;
};

struct CaptureSummary {
    std::string format;                                   // "sigrok session", "vcd", ...
    std::array<CaptureChannel, BusSignalCount> channels;  // the capture's channel carrying each signal
    SelectPolarity selects = SelectPolarity::ActiveHigh;
    std::uint64_t samples = 0;
    std::uint64_t sampleRateHz = 0;  // 0: the capture gives none
    std::int64_t lengthNs = 0;       // the samples' duration; 0 without a sample rate
    std::uint64_t changes = 0;       // samples in which one of the module's signals changed
    // What the module made of it, filled in by whoever owns the module the target feeds:
    LatchCounts latched;                     // what the controllers took during the replay
    std::array<bool, 2> displayOnAssumed{};  // [0] left, [1] right: never switched on or off, taken as on
    TimingReport timing;                     // in the capture's time; timing.checked false without a rate
};

// Reads the capture at path and feeds its steps to target, which is told where the capture begins just
// before the first step and told that it ended after the last. The summary leaves what the module made of
// it (latched, displayOnAssumed, timing) to the caller.
//
// Throws CaptureError with one line naming the file and what is wrong (its control characters and bytes
// that are not UTF-8 made visible, see files/VisibleText.h: the name and the channel names come from
// outside), before anything reaches the bus,
// for a capture that cannot be read (missing, empty, cut short, not a capture), lacks a channel, or has no
// edge. A capture found damaged midway has been replayed up to the damage when that error comes.
// Throws CommandStopped, promptly, when stop is asked for; what was replayed stays.
CaptureSummary ReplayCapture(const std::string& path, const ReplayOptions& options, CaptureTarget& target,
                             const StopSignal& stop);

// What a module made of the replay, from its snapshots before and after it: the transactions it latched,
// the halves taken as on, its timing.
void AddModuleFindings(CaptureSummary& summary, const ModuleSnapshot& before, const ModuleSnapshot& after);

// The summary for a person, a line each: what was read, the channels used, what the controllers latched,
// the halves taken as on, and the timing verdict rule by rule (or why there is none).
std::vector<std::string> SummaryLines(const CaptureSummary& summary);

// The same for a status line, in three lines: what was read, what the controllers latched, and the whole
// timing verdict on one line.
std::vector<std::string> ShortSummaryLines(const CaptureSummary& summary);

// A time in nanoseconds, exactly, in the largest unit that keeps it at least 1: "850 ns", "1.5 µs",
// "12.8863596 s".
std::string FormatNanoseconds(std::int64_t ns);

}  // namespace lcd
