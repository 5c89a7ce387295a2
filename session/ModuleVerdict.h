// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/ModuleCheck.h"
#include "module/WiringFault.h"

namespace lcd {

// What the module check found: whole, or what is wrong, one finding a line.
struct ModuleVerdict {
    bool whole = false;
    std::vector<std::string> findings;

    friend bool operator==(const ModuleVerdict&, const ModuleVerdict&) = default;
};

// Names the board's pin that a module pin ("DB3", "CS1", "R/W", "D/I", "E") is wired to, such as "Arduino
// pin 11"; empty where there is no board to name (the virtual module alone).
using PinWiredTo = std::function<std::string(std::string_view modulePin)>;

// The faults whose module gives exactly the bytes read: the same check played, with no waiting, to a
// virtual module through the correct wiring and through each single fault of AllFaults, twice, from RAM,
// output registers and displays in opposite states and with the controllers never and always busy; a bit
// that comes out different in the two plays depends on what the check cannot know and does not count. The
// correct wiring is CorrectWiring in the list.
std::vector<WiringFault> WiringsThatGive(const std::vector<CheckRead>& reads);

// The verdict on the bytes read: whole when the correct wiring gives them; otherwise each fault that gives
// them, in words that name the wire to check; when none does, the data lines that read stuck or shorted
// together, the halves that never answer, or else a module that answers but forgets what it is given.
ModuleVerdict JudgeModuleCheck(const std::vector<CheckRead>& reads, const PinWiredTo& wiredTo = {});

}  // namespace lcd
