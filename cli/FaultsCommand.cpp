// SPDX-License-Identifier: GPL-3.0-or-later
#include "FaultsCommand.h"

#include <iomanip>
#include <ostream>

#include "module/WiringFault.h"

namespace lcd::cli {

// Any argument is an error, and only the first is quoted in the message.
std::string FaultsCommand::Parse(Arguments arguments) {
    return arguments.empty()
               ? std::string()
               : "faults takes no arguments and stands alone, but got '" + arguments.front() + "'";
}

void FaultsCommand::Run(std::ostream& out) const {
    constexpr int NameWidth = 15;  // the longest name, "cs-active-low", and two spaces
    for (const WiringFault fault : AllFaults()) {
        // std::left pads each name to NameWidth columns so the advice lines up. setw never cuts a
        // longer name.
        out << std::left << std::setw(NameWidth) << FaultName(fault) << FaultAdvice(fault) << "\n";
    }
}

}  // namespace lcd::cli
