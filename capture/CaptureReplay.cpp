// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaptureReplay.h"

#include <optional>

#include "bus/StopSignal.h"
#include "capture/CaptureError.h"
#include "capture/SigrokReader.h"
#include "files/VisibleText.h"

namespace lcd {
namespace {

// The counts latched between two snapshots, field by field.
LatchCounts Difference(const LatchCounts& after, const LatchCounts& before) {
    return LatchCounts{after.displayOnOff - before.displayOnOff,
                       after.setY - before.setY,
                       after.setPage - before.setPage,
                       after.startLine - before.startLine,
                       after.unknownInstructions - before.unknownInstructions,
                       after.dataBytes - before.dataBytes};
}

// Receives the reader's description and sample blocks and turns them, through an EdgeFeeder, into
// steps for the target. The target's CaptureBegins comes from the feeder's callback with the first
// levels, and the destructor pairs it with CaptureEnds.
class ReplaySink : public CaptureSink {
  public:
    ReplaySink(const ReplayOptions& options, CaptureTarget& target, const StopSignal& stop)
        : options_(options), target_(target), stop_(stop) {}
    // Runs also when reading throws or a stop is requested, so a target told the capture began is
    // always told it ended, and one never begun is told nothing.
    ~ReplaySink() override {
        if (begun_) {
            target_.CaptureEnds();
        }
    }
    ReplaySink(const ReplaySink&) = delete;
    ReplaySink& operator=(const ReplaySink&) = delete;

    // Begin must come before any samples: it creates the feeder, mapping each bus signal to its
    // resolved channel index, with the description's unit size.
    void Begin(const CaptureDescription& description) override {
        summary_.format = description.format;
        summary_.channels = ResolveChannels(description.channels, options_.channels);
        summary_.selects = options_.selects;
        summary_.sampleRateHz = description.sampleRateHz;
        SampleLayout layout{description.unitSize, {}, options_.selects};
        for (std::size_t i = 0; i < BusSignalCount; ++i) {
            layout.channel[i] = summary_.channels[i].index;
        }
        const std::uint64_t rate = description.sampleRateHz;
        feeder_.emplace(layout, SampleClock(rate), target_,
                        [this, rate](PinLevels start, std::int64_t startNs) {
                            // Set before CaptureBegins so that the destructor still ends the
                            // capture if CaptureBegins throws.
                            begun_ = true;
                            target_.CaptureBegins(start, startNs, rate);
                        });
    }

    // Feed is handed the stop signal too; Between checks it between blocks and throws
    // CommandStopped.
    void Samples(std::span<const std::uint8_t> bytes) override { feeder_->Feed(bytes, stop_); }
    void IdleSamples(std::uint64_t count) override { feeder_->Skip(count); }
    void Between() override { stop_.ThrowIfRequested(); }

    // An empty feeder means Begin never came. A capture whose mapped channels never change is
    // refused as well. lengthNs is left as it was when the rate is unknown.
    CaptureSummary Finish() {
        if (!feeder_ || feeder_->Samples() == 0) {
            throw CaptureError("holds no logic samples");
        }
        if (feeder_->Changes() == 0) {
            throw CaptureError("has no edges: none of the channels replayed changes in its " +
                               std::to_string(feeder_->Samples()) + " samples");
        }
        summary_.samples = feeder_->Samples();
        summary_.changes = feeder_->Changes();
        if (summary_.sampleRateHz != 0) {
            summary_.lengthNs = SampleClock(summary_.sampleRateHz).TimeOf(summary_.samples);
        }
        return summary_;
    }

  private:
    const ReplayOptions& options_;
    CaptureTarget& target_;
    const StopSignal& stop_;
    bool begun_ = false;
    std::optional<EdgeFeeder> feeder_;
    CaptureSummary summary_;
};

// value / unit, exactly, with the decimals it needs.
std::string Scaled(std::uint64_t value, std::uint64_t unit, int digits) {
    // For example, Scaled(1500000, 1000000, 6) gives "1", then fraction "500000" zero-padded to
    // six digits, with trailing zeros dropped: "1.5". 2000000 gives fraction "0", padded to
    // "000000", then empty, so just "2".
    std::string text = std::to_string(value / unit);
    std::string fraction = std::to_string(value % unit);
    fraction.insert(0, static_cast<std::size_t>(digits) - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    return fraction.empty() ? text : text + "." + fraction;
}

// Picks the largest unit the rate reaches: 12500 gives "12.5 kHz", and 999 gives "999 Hz".
std::string FormatHertz(std::uint64_t hz) {
    if (hz >= 1'000'000'000) {
        return Scaled(hz, 1'000'000'000, 9) + " GHz";
    }
    if (hz >= 1'000'000) {
        return Scaled(hz, 1'000'000, 6) + " MHz";
    }
    if (hz >= 1'000) {
        return Scaled(hz, 1'000, 3) + " kHz";
    }
    return std::to_string(hz) + " Hz";
}

std::string Count(std::uint64_t count, const char* one, const char* many) {
    // Singular only for exactly 1; 0 takes the plural.
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string CaptureLine(const CaptureSummary& summary) {
    std::string line = "Capture: " + summary.format + ", " + Count(summary.samples, "sample", "samples");
    // Without a rate, neither the frequency nor the length can be given, so the line says so
    // instead.
    if (summary.sampleRateHz == 0) {
        line += " with no sample rate";
    } else {
        line += " at " + FormatHertz(summary.sampleRateHz) + " (" + FormatNanoseconds(summary.lengthNs) + ")";
    }
    return line + ", " + Count(summary.changes, "change", "changes") + " of the module's signals";
}

// Lists only the bus signals mapped to a channel, as signal=channel name, then the chip-select
// polarity.
std::string ChannelsLine(const CaptureSummary& summary) {
    std::string line = "Channels:";
    for (std::size_t i = 0; i < BusSignalCount; ++i) {
        if (summary.channels[i].index != CaptureChannel::None) {
            line += (i == 0 ? " " : ", ") + std::string(BusSignalName(static_cast<BusSignal>(i))) + "=" +
                    summary.channels[i].name;
        }
    }
    return line + "; chip selects active " + (summary.selects == SelectPolarity::ActiveHigh ? "high" : "low");
}

// Reads appear only when some were latched, so a capture without reads shows no read count.
std::string LatchedLine(const LatchCounts& latched) {
    // Instructions by their names, which stay as they are for any number.
    return "Latched: " + std::to_string(latched.displayOnOff) + " display on/off, " +
           std::to_string(latched.setPage) + " set page, " + std::to_string(latched.setY) + " set Y, " +
           std::to_string(latched.startLine) + " start line, " +
           Count(latched.unknownInstructions, "unknown instruction", "unknown instructions") + ", " +
           Count(latched.dataBytes, "data byte", "data bytes") +
           (latched.reads > 0 ? ", " + Count(latched.reads, "read", "reads") : "");
}

// Adds nothing when neither half was assumed on.
void AddDisplayLine(std::vector<std::string>& lines, const std::array<bool, 2>& assumed) {
    if (assumed[0] && assumed[1]) {
        lines.emplace_back("Display: both halves are taken as on; the capture never switches them on or off");
    } else if (assumed[0] || assumed[1]) {
        lines.push_back(std::string("Display: the ") + (assumed[0] ? "left" : "right") +
                        " half is taken as on; the capture never switches it on or off");
    }
}

constexpr const char* TimingNotChecked = "Timing: not checked, as the capture gives no sample rate";
constexpr const char* TimingKept = "Timing: every write cycle kept to the controller's minimum times";
// When the samples are too long to measure the holds.
constexpr const char* MeasuredTimingKept = "Timing: every time measured kept to the controller's minimum";

// The rule's worst time against its limit, both through FormatNanoseconds.
std::string BrokenRule(const TimingRuleResult& rule) {
    return std::string(rule.name) + " lasted " + FormatNanoseconds(rule.worstNs) + " where " +
           FormatNanoseconds(rule.limitNs) + " is the minimum";
}

std::string HowOftenAndFirst(const TimingRuleResult& rule) {
    return Count(rule.count, "time", "times") + ", first at " + FormatNanoseconds(rule.firstNs);
}

// The verdict with nothing broken, or none at all.
std::string CleanTimingLine(const TimingReport& timing) {
    if (!timing.checked) {
        return TimingNotChecked;
    }
    // With holds left unmeasured, the verdict is the weaker one (every time measured kept its
    // minimum), followed by the note.
    const std::string note = timing.UnmeasuredHoldsNote();
    return note.empty() ? TimingKept : std::string(MeasuredTimingKept) + "; " + note;
}

// One line per rule broken at least once, then the unmeasured-holds note on a line of its own;
// rules never broken are left out.
void AddTimingLines(std::vector<std::string>& lines, const TimingReport& timing) {
    if (!timing.checked || !timing.AnyViolation()) {
        lines.push_back(CleanTimingLine(timing));
        return;
    }
    for (const TimingRuleResult& rule : timing.rules) {
        if (rule.count > 0) {
            lines.push_back("Timing: " + BrokenRule(rule) + ", " + HowOftenAndFirst(rule));
        }
    }
    if (const std::string note = timing.UnmeasuredHoldsNote(); !note.empty()) {
        lines.push_back("Timing: " + note);
    }
}

// Every broken rule on one line.
std::string TimingLine(const TimingReport& timing) {
    // The same verdict as AddTimingLines, but with the broken rules joined by "; " on one line,
    // each with its count and first time in parentheses.
    if (!timing.checked || !timing.AnyViolation()) {
        return CleanTimingLine(timing);
    }
    std::string line = "Timing: ";
    const char* separator = "";
    for (const TimingRuleResult& rule : timing.rules) {
        if (rule.count > 0) {
            line += separator + BrokenRule(rule) + " (" + HowOftenAndFirst(rule) + ")";
            separator = "; ";
        }
    }
    if (const std::string note = timing.UnmeasuredHoldsNote(); !note.empty()) {
        line += "; " + note;
    }
    return line;
}

}  // namespace

CaptureSummary ReplayCapture(const std::string& path, const ReplayOptions& options, CaptureTarget& target,
                             const StopSignal& stop) {
    // Only CaptureError is caught, including Finish's, to prefix the path and pass the message
    // through VisibleText; CommandStopped and other errors pass unchanged. The sink is destroyed
    // before the handler runs, so CaptureEnds reaches the target first.
    try {
        ReplaySink sink(options, target, stop);
        ReadCapture(path, options.inputFormat, sink);
        return sink.Finish();
    } catch (const CaptureError& error) {
        throw CaptureError(VisibleText(path + ": " + error.what()));
    }
}

// Latched counts are the difference between the snapshots, while the display assumption and the
// timing report come from the later snapshot alone.
void AddModuleFindings(CaptureSummary& summary, const ModuleSnapshot& before, const ModuleSnapshot& after) {
    summary.latched = Difference(after.latched, before.latched);
    summary.displayOnAssumed = after.displayOnAssumed;
    summary.timing = after.timing;
}

// Capture, channels and latched lines always; a display line only when a half was assumed on; then
// one or more timing lines.
std::vector<std::string> SummaryLines(const CaptureSummary& summary) {
    std::vector<std::string> lines{CaptureLine(summary), ChannelsLine(summary), LatchedLine(summary.latched)};
    AddDisplayLine(lines, summary.displayOnAssumed);
    AddTimingLines(lines, summary.timing);
    return lines;
}

// Always three lines: no channels or display line, and timing joined into one line.
std::vector<std::string> ShortSummaryLines(const CaptureSummary& summary) {
    return {CaptureLine(summary), LatchedLine(summary.latched), TimingLine(summary.timing)};
}

std::string FormatNanoseconds(std::int64_t ns) {
    const bool negative = ns < 0;
    // Through unsigned arithmetic, so that the most negative value has a magnitude too.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(ns) : static_cast<std::uint64_t>(ns);
    std::string text;
    // For example, -1500 gives magnitude 1500, "1.5 µs", then "-1.5 µs". 999 stays "999 ns", and
    // 1000 becomes "1 µs".
    if (magnitude >= 1'000'000'000) {
        text = Scaled(magnitude, 1'000'000'000, 9) + " s";
    } else if (magnitude >= 1'000'000) {
        text = Scaled(magnitude, 1'000'000, 6) + " ms";
    } else if (magnitude >= 1'000) {
        text = Scaled(magnitude, 1'000, 3) + " µs";
    } else {
        text = std::to_string(magnitude) + " ns";
    }
    return negative ? "-" + text : text;
}

}  // namespace lcd
