// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "capture/ChannelMap.h"

namespace lcd {

// What a capture says about itself before its first samples.
struct CaptureDescription {
    std::string format;                    // "sigrok session", or the libsigrok input format's id ("vcd")
    std::vector<CaptureChannel> channels;  // its logic channels
    std::uint64_t sampleRateHz = 0;        // 0 when it gives none
    std::size_t unitSize = 0;              // bytes per sample
};

// Takes a capture's logic samples as they are unpacked.
class CaptureSink {
  public:
    virtual ~CaptureSink() = default;
    // Once, before the first samples.
    virtual void Begin(const CaptureDescription& description) = 0;
    // The next samples, unitSize bytes each, in order.
    virtual void Samples(std::span<const std::uint8_t> bytes) = 0;
    // count more samples like the last one, which the reader left out of an idle stretch, come before
    // the next ones: they count in the samples' numbers and so in their times.
    virtual void IdleSamples(std::uint64_t count) = 0;
    // Between two steps of the reading, each of bounded work: throws to end it (a stop).
    virtual void Between() = 0;
};

// Reads the capture at path through libsigrok and hands its logic samples to sink piece by piece, never
// holding it whole: a sigrok session (.sr, a zip archive) through libsigrok's session loader, anything
// else through its input formats, chosen by the file's content or by inputFormat ("vcd",
// "csv:samplerate=1M", see InputFormat.h) when that is not empty.
//
// A value change dump goes through VcdFilter on its way to libsigrok: its header is checked before
// libsigrok sees it, its idle stretches are shortened (sink.IdleSamples gives back what was left out), and
// no call into libsigrok makes more than a bounded amount of work, so that sink.Between, called between
// them, can stop the reading at any moment. A CSV file's lines are checked for length and columns before
// libsigrok takes them, a sigrok session's chunks for gaps before and for their length after.
//
// Throws CaptureError with one line saying why for a file that cannot be read, is empty, is no capture
// libsigrok reads, or fails midway; whatever sink throws ends the reading and is thrown on once libsigrok
// has let go. libsigrok's log messages are kept from the terminal (its log hook is the process's, set
// once, and hands each message to the reading on the thread that logged it): the first error among them
// becomes part of such a line.
void ReadCapture(const std::string& path, const std::string& inputFormat, CaptureSink& sink);

}  // namespace lcd
