// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lcd {

// What a value change dump's header gives libsigrok's VCD reader.
struct VcdHeader {
    // The text of each $timescale section, in order (libsigrok takes each, the last one last).
    std::vector<std::string> timescales;
    // The $var sections it makes channels of: one-bit wires and regs, up to its numchannels option.
    std::size_t channels = 0;
    // Whether the header reads to its $enddefinitions (else libsigrok refuses it as malformed).
    bool wellFormed = false;
};

// The options of libsigrok's VCD reader that decide which samples it makes.
struct VcdOptions {
    std::uint64_t downsample = 1;
    std::int64_t skip = -1;  // as libsigrok takes it: < 0 from the first timestamp on
    std::uint64_t numchannels = 0;
};

// Samples in which nothing changes, left out of an idle stretch: before the sample numbered `at` (in the
// samples libsigrok makes, 0 the first) there were `samples` more.
struct IdleLeftOut {
    std::uint64_t at;
    std::uint64_t samples;
};

// Where the filter's output goes.
class VcdFilterSink {
  public:
    virtual ~VcdFilterSink() = default;
    // Once, before any text, with the header as read; throws to refuse it. Returns the longest time
    // after the first sample, in the dump's own time units, that can still be a time.
    virtual std::uint64_t Header(const VcdHeader& header) = 0;
    // The next text to hand to libsigrok: whole lines but for the last one of the text given so far,
    // each piece within a bounded amount of work for libsigrok.
    virtual void Text(std::string_view text) = 0;
    // Called before the text whose samples it concerns.
    virtual void IdleLeftOut(const IdleLeftOut& idle) = 0;
};

// Passes a value change dump to libsigrok's VCD reader, which would otherwise make every sample of an
// idle stretch however long (a jump of the time to 10^11 ns is 10^11 samples in one call) and would divide
// by zero on a header with no usable $var or a $timescale of 0:
// - holds the header back until it is whole and hands it to the sink first, so it can be refused;
// - refuses a timestamp that is no whole number, goes back in time, or lies beyond what can be a time;
// - shortens every idle stretch longer than MaxIdleSamples to that many samples, saying how many it left
//   out and where, so the times can be put back;
// - cuts the text so that libsigrok's work on each piece stays within WorkPerPiece: a unit for each
//   sample made and, for each value change, one for each channel (libsigrok looks for a change's channel
//   through the list of all of them).
// Reads the text as libsigrok does: tokens between spaces, tabs and line ends; a token of '#' and a
// digit is a timestamp, but for the identifier after a lone value or a vector value, and for the token
// after a real value.
class VcdFilter {
  public:
    static constexpr std::uint64_t MaxIdleSamples = 1024;
    static constexpr std::uint64_t WorkPerPiece = std::uint64_t{1} << 23;
    static constexpr std::size_t MaxHeaderBytes = std::size_t{16} << 20;

    VcdFilter(const VcdOptions& options, VcdFilterSink& sink);

    // The next bytes of the file. Throws CaptureError for a header longer than MaxHeaderBytes or a bad
    // timestamp, and whatever the sink throws.
    void Take(std::string_view bytes);
    // The end of the file: what is left goes to the sink.
    void Finish();

  private:
    void TakeHeader(std::string_view bytes);
    void TakeData(std::string_view bytes);
    void Token(std::string_view token);
    void Timestamp(std::string_view token);
    void EndOfLine();
    void Send();

    VcdOptions options_;
    VcdFilterSink& sink_;
    bool inData_ = false;
    std::string header_;
    std::uint64_t channels_ = 1;
    std::uint64_t longest_ = 0;

    std::string token_;  // a token cut by the end of a piece
    std::string out_;
    enum class Next : std::uint8_t { Any, Identifier, Skipped } next_ = Next::Any;

    // In downsampled units, as libsigrok counts them.
    bool started_ = false;
    std::uint64_t raw_ = 0;       // the last timestamp as written in the file
    std::uint64_t previous_ = 0;  // the last timestamp as handed over
    std::uint64_t base_ = 0;      // the timestamp of sample 0
    std::uint64_t leftOut_ = 0;   // samples left out so far

    // libsigrok's work in the line under way, and in the whole lines not yet handed over.
    std::uint64_t lineWork_ = 0;
    std::uint64_t unsentWork_ = 0;
};

}  // namespace lcd
