// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <iosfwd>

namespace lcd::cli {

// The line the wiring check prints when it shows a step: "Step 2 of 3, Data lines: in every page ...".
void DescribeWiringCheckStep(std::ostream& out, std::size_t step);

}  // namespace lcd::cli
