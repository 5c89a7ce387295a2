// SPDX-License-Identifier: GPL-3.0-or-later
#include "EdgeFeeder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "bus/PinListener.h"
#include "bus/StopSignal.h"
#include "capture/CaptureError.h"

namespace lcd {
namespace {

// Bytes compared by one memcmp, by one masked block of four words, and the width of one word.
constexpr std::size_t RunBytes = 256;
constexpr std::size_t BlockBytes = 32;
constexpr std::size_t WordBytes = 8;
// How many changes may pass between two looks at the stop signal.
constexpr std::uint64_t ChangesBetweenStopChecks = 4096;

// D0-D7 fill the low byte; the selects are bits 10 and 11 (CS1, CS2), which inverted_ flips.
constexpr std::uint16_t DataBits = 0x00FF;
constexpr std::uint16_t SelectBits =
    (1u << static_cast<unsigned>(BusSignal::CS1)) | (1u << static_cast<unsigned>(BusSignal::CS2));

// The control signals follow D0-D7 in the order of the pins' line bits.
static_assert(1u << (static_cast<unsigned>(BusSignal::E) - 8) == PinLevels::E &&
              1u << (static_cast<unsigned>(BusSignal::DI) - 8) == PinLevels::DI &&
              1u << (static_cast<unsigned>(BusSignal::CS1) - 8) == PinLevels::CS1 &&
              1u << (static_cast<unsigned>(BusSignal::CS2) - 8) == PinLevels::CS2 &&
              1u << (static_cast<unsigned>(BusSignal::RW) - 8) == PinLevels::RW);

// The low byte carries the data lines; the high byte carries the control lines, whose bits the
// static_assert ties to PinLevels.
PinLevels LevelsOf(std::uint16_t signals) {
    return {static_cast<std::uint8_t>(signals & DataBits), static_cast<std::uint8_t>(signals >> 8)};
}

// memcpy reads from any alignment; the masks are built the same way, so the machine's byte order
// does not matter.
std::uint64_t Load(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

}  // namespace

EdgeFeeder::EdgeFeeder(const SampleLayout& layout, SampleClock clock, PinListener& pins,
                       std::function<void(PinLevels, std::int64_t)> beforeFirstEdge)
    : unitSize_(layout.unitSize),
      inverted_(layout.selects == SelectPolarity::ActiveLow ? SelectBits : 0),
      clock_(clock),
      pins_(pins),
      beforeFirstEdge_(std::move(beforeFirstEdge)) {
    // A zero size would divide by zero in Feed and in every modulo below.
    if (unitSize_ == 0) {
        throw CaptureError("its samples are zero bytes long");
    }
    byteMask_.assign(unitSize_, 0);
    for (std::size_t i = 0; i < BusSignalCount; ++i) {
        const unsigned channel = layout.channel[i];
        if (channel == CaptureChannel::None) {
            continue;  // a signal not captured stays low
        }
        // Channel n is bit n % 8 of byte n / 8: channel 9 is byte 1, bit 0x02.
        const std::size_t byte = channel / 8;
        if (byte >= unitSize_) {
            throw CaptureError("channel " + std::to_string(channel) + " (" +
                               BusSignalName(static_cast<BusSignal>(i)) + ") lies outside its " +
                               std::to_string(unitSize_) + "-byte samples");
        }
        const auto bit = static_cast<std::uint8_t>(1u << (channel % 8));
        byteMask_[byte] |= bit;
        // Signals that share a sample byte share one table, so Decode looks up each carrying byte
        // once.
        auto carrier = std::find_if(byteSignals_.begin(), byteSignals_.end(),
                                    [&](const ByteSignals& b) { return b.byte == byte; });
        if (carrier == byteSignals_.end()) {
            carrier = byteSignals_.insert(byteSignals_.end(), ByteSignals{byte, {}});
        }
        // For each of the 256 values of the byte, the signal's bit is ORed in where its channel's
        // bit is set: E (bit 8) on channel 3 adds 0x100 to every value that has 0x08.
        for (unsigned value = 0; value < 256; ++value) {
            if (value & bit) {
                carrier->contribution[value] = static_cast<Signals>(carrier->contribution[value] | (1u << i));
            }
        }
    }
    // For each phase, four 64-bit masks cover the 32 bytes that start at that offset within a
    // sample, wrapping by the sample size: with 3-byte samples at phase 2, the bytes follow masks
    // 2, 0, 1, 2, ...
    blockMask_.resize(unitSize_);
    for (std::size_t phase = 0; phase < unitSize_; ++phase) {
        for (std::size_t word = 0; word < 4; ++word) {
            std::uint8_t bytes[WordBytes];
            for (std::size_t k = 0; k < WordBytes; ++k) {
                bytes[k] = byteMask_[(phase + word * WordBytes + k) % unitSize_];
            }
            std::memcpy(&blockMask_[phase][word], bytes, WordBytes);
        }
    }
    // How far a step moves the phase: with 3-byte samples, a 256-byte run moves it by 1 and a
    // 32-byte block by 2.
    runModUnit_ = RunBytes % unitSize_;
    blockModUnit_ = BlockBytes % unitSize_;
}

EdgeFeeder::Signals EdgeFeeder::Decode(const std::uint8_t* sample) const {
    // Each signal's bit lies in one carrier's table only, so the XOR acts as an OR; starting from
    // inverted_ turns a low active-low select into "selected".
    Signals signals = inverted_;
    for (const ByteSignals& carrier : byteSignals_) {
        signals ^= carrier.contribution[sample[carrier.byte]];
    }
    return signals;
}

void EdgeFeeder::Feed(std::span<const std::uint8_t> bytes, const StopSignal& stop) {
    // The stop signal is checked on every call, even one that carries no change.
    stop.ThrowIfRequested();
    if (bytes.size() % unitSize_ != 0) {
        throw CaptureError("libsigrok handed over part of a sample");
    }
    const std::size_t count = bytes.size() / unitSize_;
    if (count == 0) {
        return;
    }
    const std::uint8_t* samples = bytes.data();
    // Sample 0 only sets the starting levels, with no step. A later batch's first sample is
    // compared with the levels left by the previous batch, because NextChange looks back only
    // within one batch.
    if (samples_ == 0) {
        levels_ = Decode(samples);
    } else {
        Examine(samples, samples_);
    }
    std::uint64_t nextStopCheck = changes_ + ChangesBetweenStopChecks;
    // The scan starts at 1 because sample 0 was handled above; s counts within the batch, samples_
    // + s across the whole capture, skipped samples included.
    for (std::size_t s = NextChange(samples, 1, count); s < count; s = NextChange(samples, s + 1, count)) {
        Examine(samples + s * unitSize_, samples_ + s);
        if (changes_ >= nextStopCheck) {
            stop.ThrowIfRequested();
            nextStopCheck = changes_ + ChangesBetweenStopChecks;
        }
    }
    samples_ += count;
}

std::size_t EdgeFeeder::NextChange(const std::uint8_t* samples, std::size_t from, std::size_t count) const {
    // Each byte is compared with the byte one sample before it, so a comparison may start anywhere; phase
    // is where in a sample the comparison stands, for the mask of the channels in use.
    const std::size_t end = count * unitSize_;
    // from >= 1 keeps position - unitSize inside the batch; position is a whole number of samples,
    // so the phase starts at 0.
    std::size_t position = from * unitSize_;
    std::size_t phase = 0;
    const auto advance = [&](std::size_t bytes, std::size_t bytesModUnit) {
        position += bytes;
        phase += bytesModUnit;
        phase -= phase >= unitSize_ ? unitSize_ : 0;
    };
    while (position < end) {
        // Long runs in which no channel at all changes, the usual case, go by memcmp, which uses the
        // widest comparison the machine has.
        if (position + RunBytes <= end &&
            std::memcmp(samples + position, samples + position - unitSize_, RunBytes) == 0) {
            // memcmp also sees channels the module does not use; a difference in those only sends
            // the run to the masked scan below, which ignores it.
            advance(RunBytes, runModUnit_);
            continue;
        }
        // Something changes in this run, or the samples end: a word at a time, the channels in use only.
        const std::size_t runEnd = std::min(position + RunBytes, end);
        while (position + BlockBytes <= runEnd) {
            const std::uint8_t* here = samples + position;
            const std::uint8_t* before = here - unitSize_;
            const std::array<std::uint64_t, 4>& mask = blockMask_[phase];
            const std::uint64_t differs = ((Load(here) ^ Load(before)) & mask[0]) |
                                          ((Load(here + 8) ^ Load(before + 8)) & mask[1]) |
                                          ((Load(here + 16) ^ Load(before + 16)) & mask[2]) |
                                          ((Load(here + 24) ^ Load(before + 24)) & mask[3]);
            // Some used bit differs within these 32 bytes; the byte scan below finds which byte.
            if (differs != 0) {
                break;
            }
            advance(BlockBytes, blockModUnit_);
        }
        // Covers at most one block: either the block that differed or the tail of the run shorter
        // than a block. If nothing used differs, the outer loop moves on to the next run.
        for (const std::size_t blockEnd = std::min(position + BlockBytes, runEnd); position < blockEnd;) {
            if ((samples[position] ^ samples[position - unitSize_]) & byteMask_[phase]) {
                // The byte's sample: with 2-byte samples, position 7 is sample 3.
                return position / unitSize_;
            }
            advance(1, 1 % unitSize_);
        }
    }
    return count;
}

void EdgeFeeder::Examine(const std::uint8_t* sample, std::uint64_t number) {
    const Signals next = Decode(sample);
    // Only a change in the decoded signals makes a step.
    if (next != levels_) {
        Write(next, number);
    }
}

void EdgeFeeder::Write(Signals next, std::uint64_t number) {
    // On the first step, levels_ still holds the levels from before it, and the time is that of
    // sample 0, so a capture with no change never calls beforeFirstEdge_.
    if (changes_ == 0) {
        beforeFirstEdge_(LevelsOf(levels_), clock_.TimeOf(0));
    }
    const Signals changed = next ^ levels_;
    // For example, a step that changes only D3 is Data, one that changes only E is Control, and
    // one that changes E and D3 together is Both.
    const LineGroup set = !(changed & ~DataBits)  ? LineGroup::Data
                          : !(changed & DataBits) ? LineGroup::Control
                                                  : LineGroup::Both;
    pins_.PinsSet(LevelsOf(next), set, clock_.TimeOf(number));
    levels_ = next;
    ++changes_;
}

}  // namespace lcd
