// SPDX-License-Identifier: GPL-3.0-or-later
#include "WiringReport.h"

#include <iomanip>
#include <ostream>
#include <string>

#include "commands/WiringCheck.h"
#include "module/WiringFault.h"

namespace lcd::cli {

// step is zero-based and printed one-based, so step 1 prints "Step 2 of N"; the list is fetched
// anew on each call and the line is flushed at once.
void DescribeWiringCheckStep(std::ostream& out, std::size_t step) {
    const auto steps = WiringCheckSteps();
    out << "Step " << step + 1 << " of " << steps.size() << ", " << steps[step].title << ": "
        << steps[step].expected << "\n"
        << std::flush;
}

}  // namespace lcd::cli
