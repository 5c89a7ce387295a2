// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplayReport.h"

#include <ostream>

#include "capture/CaptureReplay.h"
#include "files/VisibleText.h"

namespace lcd::cli {
namespace {

// Times(1) is '1 time'; any other count is '<n> times'.
std::string Times(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " time" : " times");
}

}  // namespace

void PrintCaptureSummary(std::ostream& out, const CaptureSummary& summary) {
    for (const std::string& line : SummaryLines(summary)) {
        out << VisibleText(line) << "\n";
    }
}

// Each reason is joined to the one before by '; '. '--strict: ' goes in front only when there is a
// reason, so a passing capture gives an empty string. Example: a rule broken 3 times plus one
// unknown instruction gives '--strict: <rule> too short 3 times; 1 unknown instruction latched'.
std::string StrictFailure(const CaptureSummary& summary) {
    std::string reasons;
    const auto add = [&reasons](const std::string& reason) {
        reasons += (reasons.empty() ? "" : "; ") + reason;
    };
    if (!summary.timing.checked) {
        add("the timing was not checked, as the capture gives no sample rate");
    }
    for (const TimingRuleResult& rule : summary.timing.rules) {
        if (rule.count > 0) {
            add(std::string(rule.name) + " too short " + Times(rule.count));
        }
    }
    if (const std::uint64_t unknown = summary.latched.unknownInstructions; unknown > 0) {
        add(std::to_string(unknown) + (unknown == 1 ? " unknown instruction" : " unknown instructions") +
            " latched");
    }
    return reasons.empty() ? reasons : "--strict: " + reasons;
}

}  // namespace lcd::cli
