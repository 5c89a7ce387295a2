// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <iosfwd>
#include <string>

namespace lcd {
struct CaptureSummary;
}

namespace lcd::cli {

// What lcdctl replay prints on standard output: the capture's summary, a line each, with every control
// character the capture's names carry made visible.
void PrintCaptureSummary(std::ostream& out, const CaptureSummary& summary);

// Why replay --strict fails a capture, as one line after "lcdctl: ": each timing rule broken and how often,
// the unknown instructions latched, or that the timing could not be checked for want of a sample rate.
// Empty when the capture passes.
std::string StrictFailure(const CaptureSummary& summary);

}  // namespace lcd::cli
