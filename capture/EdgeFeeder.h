// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "bus/PinLevels.h"
#include "capture/ChannelMap.h"
#include "capture/SampleClock.h"

namespace lcd {

class PinListener;
class StopSignal;

// Our wiring selects a controller with a high level on CS1 or CS2; some modules (CS1B, CS2B) with a low.
enum class SelectPolarity : std::uint8_t { ActiveHigh, ActiveLow };

// Where the module's signals sit in a capture's samples.
struct SampleLayout {
    std::size_t unitSize = 1;                      // bytes per sample; channel n is bit n % 8 of byte n / 8
    std::array<unsigned, BusSignalCount> channel;  // the channel carrying each signal
    SelectPolarity selects = SelectPolarity::ActiveHigh;
};

// Turns a capture's samples, in order, into steps of the module's pins at the samples' times: one step
// for each sample in which a signal of the module changed, with the lines that changed. The first sample
// gives the levels as they stood when the capture began: they are handed over, once, just before the
// first change.
//
// Samples are compared many bytes at a time (runs in which nothing changes by memcmp, the rest a machine
// word at a time, masked to the channels the module uses), so the long runs in which nothing changes cost
// little more than reading them.
class EdgeFeeder {
  public:
    // beforeFirstEdge runs once, before the first step, with the levels and the time the capture began
    // with: the module is prepared only when there is something to replay. Throws CaptureError for a
    // channel that lies outside the sample.
    EdgeFeeder(const SampleLayout& layout, SampleClock clock, PinListener& pins,
               std::function<void(PinLevels start, std::int64_t startNs)> beforeFirstEdge);

    // The next samples, whole ones only. Throws CommandStopped when a stop is asked for, CaptureError
    // for a part of a sample.
    void Feed(std::span<const std::uint8_t> bytes, const StopSignal& stop);
    // count samples like the last one, which the reader left out, before the next ones.
    void Skip(std::uint64_t count) { samples_ += count; }

    std::uint64_t Samples() const { return samples_; }
    // Samples in which a signal of the module changed.
    std::uint64_t Changes() const { return changes_; }

  private:
    // The module's signals in one word: bit n is the level of BusSignal n (D0-D7 in bits 0-7), the
    // selects already turned into "selected".
    using Signals = std::uint16_t;
    // What the signals carried by one byte of a sample contribute to the word, for each value of it.
    struct ByteSignals {
        std::size_t byte;
        std::array<Signals, 256> contribution;
    };

    Signals Decode(const std::uint8_t* sample) const;
    // The first sample from `from` on (from >= 1) that differs from the one before it in a used channel,
    // or count when none does.
    std::size_t NextChange(const std::uint8_t* samples, std::size_t from, std::size_t count) const;
    void Examine(const std::uint8_t* sample, std::uint64_t number);
    void Write(Signals next, std::uint64_t number);

    std::size_t unitSize_;
    std::vector<ByteSignals> byteSignals_;  // for each byte of a sample that carries a signal
    Signals inverted_;                      // the selects, when they are active low
    SampleClock clock_;
    PinListener& pins_;
    std::function<void(PinLevels, std::int64_t)> beforeFirstEdge_;

    // The used channels' bits of a sample, byte by byte, and the same as 64-bit masks of each of the
    // four words of a 32-byte block starting at each offset within a sample.
    std::vector<std::uint8_t> byteMask_;
    std::vector<std::array<std::uint64_t, 4>> blockMask_;
    // How far a run and a block of bytes move the offset within a sample.
    std::size_t runModUnit_ = 0;
    std::size_t blockModUnit_ = 0;

    Signals levels_ = 0;
    std::uint64_t samples_ = 0;
    std::uint64_t changes_ = 0;
};

}  // namespace lcd
