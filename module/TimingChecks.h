// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace lcd {

// The controller's minimum write-cycle timings. A hold lasts from E's fall to the next change of its
// lines before E rises again; one that lasts until E rises is long enough.
enum class TimingRule : std::uint8_t { EHigh, ELow, ECycle, AddressSetup, DataSetup, DataHold, AddressHold };
inline constexpr std::size_t TimingRuleCount = 7;

struct TimingLimit {
    TimingRule rule;
    const char* name;  // as a person reads it in "<name> lasted 80 ns where 450 ns is the minimum"
    std::int64_t minimumNs;
};

// The one table of limits, in TimingRule order.
inline constexpr std::array<TimingLimit, TimingRuleCount> TimingLimits{{
    {TimingRule::EHigh, "E high", 450},
    {TimingRule::ELow, "E low", 450},
    {TimingRule::ECycle, "E cycle", 1000},
    {TimingRule::AddressSetup, "D/I and select setup before E rose", 140},
    {TimingRule::DataSetup, "data setup before E fell", 200},
    {TimingRule::DataHold, "data hold after E fell", 10},
    {TimingRule::AddressHold, "D/I and select hold after E fell", 10},
}};

// How the steps' times were taken: by the bus's own clock, exactly, or from a capture's samples, where a
// line that changes in the very sample in which E falls changed at some moment within one sample period.
struct StepTimes {
    bool timed = true;               // false: the steps carry no time (a capture without a sample rate)
    std::uint64_t sampleRateHz = 0;  // 0: exact

    static constexpr StepTimes Exact() { return {}; }
    static constexpr StepTimes Untimed() { return {false, 0}; }
    // A capture's samples at this rate; 0 when it gives none.
    static constexpr StepTimes OfSamples(std::uint64_t rateHz) { return {rateHz != 0, rateHz}; }
    // Whether two changes less than limitNs apart may fall in one step and show no time between them.
    bool CoarserThan(std::int64_t limitNs) const {
        return sampleRateHz != 0 && limitNs > 0 &&
               sampleRateHz <= (1'000'000'000u - 1) / static_cast<std::uint64_t>(limitNs);
    }
};

struct TimingRuleResult {
    const char* name;
    std::int64_t limitNs;
    std::uint64_t count = 0;   // violations since the last reset
    std::int64_t worstNs = 0;  // the shortest violating time seen; meaningful only when count > 0
    std::int64_t firstNs = 0;  // the time of the edge that first broke it; meaningful only when count > 0
};

// Holds that could not be measured: a line changed in the very sample in which E fell, and the samples
// are longer than the hold's limit, so the change may have come later than the limit or earlier.
struct UnmeasuredHolds {
    std::uint64_t count = 0;
    std::uint64_t sampleRateHz = 0;  // the samples' rate; meaningful only when count > 0
    std::int64_t limitNs = 0;        // the first such hold's limit; meaningful only when count > 0
};

struct TimingReport {
    TimingReport();

    // measuredNs: how long the interval lasted; atNs: the time of the edge that ended it.
    void Record(TimingRule rule, std::int64_t measuredNs, std::int64_t atNs);
    // A hold that ended in the very sample in which E fell, on samples at this rate.
    void RecordUnmeasured(TimingRule rule, std::uint64_t sampleRateHz);
    const TimingRuleResult& operator[](TimingRule rule) const {
        return rules[static_cast<std::size_t>(rule)];
    }
    bool AnyViolation() const;
    // "" when clean; otherwise one line naming each broken rule with its worst value and limit, ending
    // with the advice to raise the Delay.
    std::string Verdict() const;
    // "" when every hold could be measured; else, once for them all, "hold times not checked: 40 ns
    // samples are longer than the 10 ns limit". Never a broken limit.
    std::string UnmeasuredHoldsNote() const;

    std::array<TimingRuleResult, TimingRuleCount> rules;
    UnmeasuredHolds unmeasuredHolds;
    // False when the writes carried no time (a capture without a sample rate): no rule was checked, so
    // a clean report says nothing about the timing.
    bool checked = true;
};

// Measures the write cycle edge by edge. Writer-thread only: it holds no lock and shares nothing, so
// the model can run it on every port write and take its lock only when a rule is broken.
class TimingChecker {
  public:
    using RuleMask = std::uint8_t;  // bit n set: TimingRule n

    // What one step showed: the rules it broke, and the holds it ended that its times cannot measure.
    struct Findings {
        RuleMask broken = 0;
        RuleMask unmeasured = 0;

        explicit operator bool() const { return (broken | unmeasured) != 0; }
        Findings& operator|=(Findings other) {
            broken = static_cast<RuleMask>(broken | other.broken);
            unmeasured = static_cast<RuleMask>(unmeasured | other.unmeasured);
            return *this;
        }
    };

    TimingChecker() = default;

    // How finely the steps to come are timed; the bus's own steps are exact.
    void SetStepTimes(StepTimes times) { times_ = times; }
    // Measures afresh from the next step: the edges seen so far lie in another time.
    void ForgetEdges() { *this = TimingChecker{times_}; }

    // Within one step the model reports E's fall first, then the lines that changed, then E's rise: a
    // line that changes as E falls changes after the controllers took what it carried.
    Findings DataChanged(std::int64_t nowNs) {
        dataChangedAt_ = nowNs;
        return EndHold(TimingRule::DataHold, dataHoldFrom_, nowNs);
    }
    Findings AddressChanged(std::int64_t nowNs) {
        addressChangedAt_ = nowNs;
        return EndHold(TimingRule::AddressHold, addressHoldFrom_, nowNs);
    }

    Findings Rise(std::int64_t nowNs) {
        RuleMask broken = Check(TimingRule::ELow, Elapsed(lastFall_, nowNs)) |
                          Check(TimingRule::ECycle, Elapsed(lastRise_, nowNs)) |
                          Check(TimingRule::AddressSetup, Elapsed(addressChangedAt_, nowNs));
        lastRise_ = nowNs;
        // A hold that lasted until E rose again was long enough.
        dataHoldFrom_ = addressHoldFrom_ = Never;
        return {broken, 0};
    }

    Findings Fall(std::int64_t nowNs) {
        RuleMask broken = Check(TimingRule::EHigh, Elapsed(lastRise_, nowNs)) |
                          Check(TimingRule::DataSetup, Elapsed(dataChangedAt_, nowNs));
        lastFall_ = nowNs;
        dataHoldFrom_ = addressHoldFrom_ = nowNs;
        return {broken, 0};
    }

    // The time that broke the rule at the last edge that broke it.
    std::int64_t Measured(TimingRule rule) const { return measured_[static_cast<std::size_t>(rule)]; }

    // Adds what the last step found, at edgeNs, with the times of the rules it broke, to a report.
    void ReportTo(TimingReport& report, Findings found, std::int64_t edgeNs) const;

  private:
    static constexpr std::int64_t Never = std::numeric_limits<std::int64_t>::min();

    explicit TimingChecker(StepTimes times) : times_(times) {}

    // Saturates instead of overflowing, so that a clock that could not be read (0) or an edge never
    // seen cannot produce a bogus short time.
    static std::int64_t Elapsed(std::int64_t since, std::int64_t now) {
        std::int64_t elapsed = 0;
        if (since == Never || __builtin_sub_overflow(now, since, &elapsed)) {
            return std::numeric_limits<std::int64_t>::max();
        }
        return elapsed;
    }

    RuleMask Check(TimingRule rule, std::int64_t elapsedNs) {
        const auto index = static_cast<std::size_t>(rule);
        if (elapsedNs >= TimingLimits[index].minimumNs) {
            return 0;
        }
        measured_[index] = elapsedNs;
        return static_cast<RuleMask>(1u << index);
    }

    // The first change of a hold's lines after E fell ends it. Samples longer than the limit show a change
    // within the limit only in the sample of the fall itself, and there they cannot tell how long it held.
    Findings EndHold(TimingRule rule, std::int64_t& from, std::int64_t nowNs) {
        const std::int64_t elapsed = Elapsed(from, nowNs);
        from = Never;
        const RuleMask broken = Check(rule, elapsed);
        if (broken && times_.CoarserThan(TimingLimits[static_cast<std::size_t>(rule)].minimumNs)) {
            return {0, broken};
        }
        return {broken, 0};
    }

    StepTimes times_;
    std::int64_t lastRise_ = Never;
    std::int64_t lastFall_ = Never;
    std::int64_t addressChangedAt_ = Never;
    std::int64_t dataChangedAt_ = Never;
    std::int64_t dataHoldFrom_ = Never;
    std::int64_t addressHoldFrom_ = Never;
    std::array<std::int64_t, TimingRuleCount> measured_{};
};

}  // namespace lcd
