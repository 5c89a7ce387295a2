// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace lcd::cli {

// lcdctl's bash completion, made from the tables it parses by: the commands, their options and the values
// those take, the transports and the wiring faults. The build writes it out, so it cannot drift from the
// command line it completes.
std::string BashCompletion();

}  // namespace lcd::cli
