// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimingChecks.h"

namespace lcd {

TimingReport::TimingReport() {
    for (std::size_t i = 0; i < TimingRuleCount; ++i) {
        // Index i of the table is TimingRule i, so each result takes its rule's name and limit.
        rules[i] = TimingRuleResult{TimingLimits[i].name, TimingLimits[i].minimumNs};
    }
}

void TimingReport::Record(TimingRule rule, std::int64_t measuredNs, std::int64_t atNs) {
    TimingRuleResult& result = rules[static_cast<std::size_t>(rule)];
    // The first violation fixes firstNs, and shorter is worse, so the worst value is the smallest
    // measured time.
    if (result.count == 0) {
        result.firstNs = atNs;
    }
    if (result.count == 0 || measuredNs < result.worstNs) {
        result.worstNs = measuredNs;
    }
    ++result.count;
}

void TimingReport::RecordUnmeasured(TimingRule rule, std::uint64_t sampleRateHz) {
    // Only the first unmeasured hold's rate and limit are kept; later ones are only counted, so
    // the note names a single limit.
    if (unmeasuredHolds.count == 0) {
        unmeasuredHolds.sampleRateHz = sampleRateHz;
        unmeasuredHolds.limitNs = TimingLimits[static_cast<std::size_t>(rule)].minimumNs;
    }
    ++unmeasuredHolds.count;
}

bool TimingReport::AnyViolation() const {
    for (const TimingRuleResult& result : rules) {
        if (result.count > 0) {
            return true;
        }
    }
    return false;
}

// Joins every broken rule with "; " and capitalises only a lowercase first letter, so "data setup
// before E fell" becomes "Data setup…" while "E high" is left as it is.
std::string TimingReport::Verdict() const {
    std::string verdict;
    for (const TimingRuleResult& result : rules) {
        if (result.count == 0) {
            continue;
        }
        verdict += verdict.empty() ? "" : "; ";
        verdict += result.name;
        verdict += " lasted " + std::to_string(result.worstNs) + " ns where " +
                   std::to_string(result.limitNs) + " ns is the minimum (" + std::to_string(result.count) +
                   (result.count == 1 ? " time)" : " times)");
    }
    if (verdict.empty()) {
        return verdict;
    }
    if (verdict[0] >= 'a' && verdict[0] <= 'z') {
        verdict[0] = static_cast<char>(verdict[0] - 'a' + 'A');
    }
    return verdict + "; raise the Delay.";
}

std::string TimingReport::UnmeasuredHoldsNote() const {
    if (unmeasuredHolds.count == 0) {
        return {};
    }
    // The period in tenths of a nanosecond, rounded: 40 ns at 25 MHz, 41.7 ns at 24 MHz.
    const std::uint64_t rate = unmeasuredHolds.sampleRateHz;
    // The rate is never zero here: EndHold reports a hold as unmeasured only when CoarserThan
    // held, and that needs a sample rate.
    const std::uint64_t tenths = (10'000'000'000u + rate / 2) / rate;
    std::string period = std::to_string(tenths / 10);
    if (tenths % 10 != 0) {
        period += "." + std::to_string(tenths % 10);
    }
    return "hold times not checked: " + period + " ns samples are longer than the " +
           std::to_string(unmeasuredHolds.limitNs) + " ns limit";
}

void TimingChecker::ReportTo(TimingReport& report, Findings found, std::int64_t edgeNs) const {
    for (std::size_t i = 0; i < TimingRuleCount; ++i) {
        const auto rule = static_cast<TimingRule>(i);
        // Bit i of each mask stands for TimingRule i; a broken rule records the time Check stored
        // for it when it set that bit in this step.
        if (found.broken & (1u << i)) {
            report.Record(rule, Measured(rule), edgeNs);
        }
        if (found.unmeasured & (1u << i)) {
            report.RecordUnmeasured(rule, times_.sampleRateHz);
        }
    }
}

}  // namespace lcd
