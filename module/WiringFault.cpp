// SPDX-License-Identifier: GPL-3.0-or-later
#include "WiringFault.h"

#include <algorithm>
#include <array>

namespace lcd {
namespace {

// Bounds the line numbers ParseDataLine accepts (d0 to d7) and the loops that build AllFaults.
constexpr int DataLines = 8;
constexpr int FirstDataPin = 2;  // DB-25 pin of data line 0

// One row of ControlFaults: the name FaultName returns and ParseFault matches, and the advice
// FaultAdvice returns for that kind.
struct NamedFault {
    FaultKind kind;
    const char* name;
    const char* advice;
};

// The faults without a data line; the data-line ones are named from their line numbers.
constexpr std::array<NamedFault, 8> ControlFaults{{
    {FaultKind::CsSwapped, "cs-swapped",
     "CS1 and CS2 are swapped: port pin 14 must go to CS1 (left half), pin 16 to CS2 (right half)"},
    {FaultKind::CsActiveLow, "cs-active-low",
     "the module's selects are active low (CS1B / CS2B): the halves come out exchanged; swap the wires of "
     "port pins 14 and 16"},
    {FaultKind::Cs1Open, "cs1-open",
     "CS1 (port pin 14 to the module's CS1) is open: the left half never takes a write"},
    {FaultKind::Cs2Open, "cs2-open",
     "CS2 (port pin 16 to the module's CS2) is open: the right half never takes a write"},
    {FaultKind::EOpen, "e-open", "E (port pin 1, nStrobe, to the module's E) is open: nothing is ever taken"},
    {FaultKind::DiStuckLow, "di-stuck-low",
     "D/I (port pin 17 to the module's D/I or RS) is open or shorted to ground: every write is taken as an "
     "instruction"},
    {FaultKind::DiStuckHigh, "di-stuck-high",
     "D/I (port pin 17 to the module's D/I or RS) is open or shorted to +5 V: every write is taken as data"},
    {FaultKind::EDiSwapped, "e-di-swapped", "E and D/I are swapped: port pin 1 must go to E, pin 17 to D/I"},
}};

// Linear search of the eight rows. It gives nullptr for None and for the three data-line kinds,
// but FaultName and FaultAdvice call it only after handling those, and the table lists every other
// kind.
const NamedFault* FindControlFault(FaultKind kind) {
    for (const NamedFault& fault : ControlFaults) {
        if (fault.kind == kind) {
            return &fault;
        }
    }
    return nullptr;
}

std::string DataLine(int line) {
    return "data line " + std::to_string(line) + " (pin " + std::to_string(line + FirstDataPin) +
           " of the port, DB" + std::to_string(line) + " of the module)";
}

// For example, Bit(0x28, 3) shifts to 0x05, keeps 0x01 and gives true.
bool Bit(std::uint8_t value, int bit) {
    return ((value >> bit) & 0x01) != 0;
}

// The complement is taken in int, but the cast back keeps only the low eight bits; for example,
// WithBit(0x0F, 2, false) gives 0x0B.
std::uint8_t WithBit(std::uint8_t value, int bit, bool on) {
    const auto mask = static_cast<std::uint8_t>(1u << bit);
    return static_cast<std::uint8_t>(on ? value | mask : value & ~mask);
}

// "d3" -> 3, anything else -> -1.
int ParseDataLine(std::string_view text) {
    // The second character must be '0' to '7', so "d8", "D3", "d" and "d10" all give -1.
    if (text.size() != 2 || text[0] != 'd' || text[1] < '0' || text[1] >= '0' + DataLines) {
        return -1;
    }
    return text[1] - '0';
}

// Applies only the data-line faults; every other kind leaves the byte as sent, and Wired handles
// the control lines.
std::uint8_t DataPins(WiringFault fault, std::uint8_t data) {
    switch (fault.kind) {
        case FaultKind::DataLow:
            return WithBit(data, fault.line, false);
        case FaultKind::DataHigh:
            return WithBit(data, fault.line, true);
        case FaultKind::DataSwapped:
            return WithBit(WithBit(data, fault.line, Bit(data, fault.other)), fault.other,
                           Bit(data, fault.line));
        default:
            return data;
    }
}

}  // namespace

// The data lines are mapped first, then at most one control line changes, since a fault has a
// single kind.
PinLevels Wired(WiringFault fault, PinLevels sent) {
    PinLevels pins = sent.WithData(DataPins(fault, sent.data));
    // Reads both levels from sent, not pins, so the second With does not see the first one's
    // result; pins contributes only the mapped data.
    const auto swapped = [&](std::uint8_t a, std::uint8_t b) {
        return pins.With(a, sent.High(b)).With(b, sent.High(a));
    };
    switch (fault.kind) {
        case FaultKind::CsSwapped:
            return swapped(PinLevels::CS1, PinLevels::CS2);
        case FaultKind::CsActiveLow:
            // Each select is inverted, so a select the port drives high reaches the module low,
            // and the other way round.
            return pins.With(PinLevels::CS1, !sent.High(PinLevels::CS1))
                .With(PinLevels::CS2, !sent.High(PinLevels::CS2));
        case FaultKind::Cs1Open:
            // An open select or E reads as low (inactive), while an open D/I is one of the two
            // stuck faults.
            return pins.With(PinLevels::CS1, false);
        case FaultKind::Cs2Open:
            return pins.With(PinLevels::CS2, false);
        case FaultKind::EOpen:
            return pins.With(PinLevels::E, false);
        case FaultKind::DiStuckLow:
            return pins.With(PinLevels::DI, false);
        case FaultKind::DiStuckHigh:
            return pins.With(PinLevels::DI, true);
        case FaultKind::EDiSwapped:
            return swapped(PinLevels::E, PinLevels::DI);
        default:
            return pins;
    }
}

// Built once, on the first call. 16 stuck faults, then 28 swapped pairs (8 × 7 / 2), then the 8
// control faults, 52 in all.
const std::vector<WiringFault>& AllFaults() {
    static const std::vector<WiringFault> faults = [] {
        std::vector<WiringFault> list;
        for (std::uint8_t line = 0; line < DataLines; ++line) {
            list.push_back({FaultKind::DataLow, line, 0});
            list.push_back({FaultKind::DataHigh, line, 0});
        }
        for (std::uint8_t line = 0; line < DataLines; ++line) {
            // other starts above line, so each pair appears once with the smaller number first, in
            // the same form ParseFault returns.
            for (std::uint8_t other = line + 1; other < DataLines; ++other) {
                list.push_back({FaultKind::DataSwapped, line, other});
            }
        }
        for (const NamedFault& fault : ControlFaults) {
            // line and other stay 0, as ParseFault sets them for a control fault, so operator==
            // matches these entries.
            list.push_back({fault.kind, 0, 0});
        }
        return list;
    }();
    return faults;
}

// For example, {DataSwapped, 2, 5} gives "d2-d5" and {DataLow, 3} gives "d3-low".
std::string FaultName(WiringFault fault) {
    const std::string line = "d" + std::to_string(fault.line);
    switch (fault.kind) {
        case FaultKind::None:
            return "none";
        case FaultKind::DataLow:
            return line + "-low";
        case FaultKind::DataHigh:
            return line + "-high";
        case FaultKind::DataSwapped:
            return line + "-d" + std::to_string(fault.other);
        default:
            return FindControlFault(fault.kind)->name;
    }
}

// The whole names are tried before the dash split, because "cs-swapped" and the like also hold a
// dash but fail as data-line names.
std::optional<WiringFault> ParseFault(std::string_view name) {
    if (name == "none") {
        return CorrectWiring;
    }
    for (const NamedFault& fault : ControlFaults) {
        if (name == fault.name) {
            return WiringFault{fault.kind, 0, 0};
        }
    }
    // Splits at the first dash: "d3-low" gives "d3" and "low", and "d2-d5" gives "d2" and "d5".
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos) {
        return std::nullopt;
    }
    const int line = ParseDataLine(name.substr(0, dash));
    const std::string_view rest = name.substr(dash + 1);
    if (line < 0) {
        return std::nullopt;
    }
    const auto n = static_cast<std::uint8_t>(line);
    if (rest == "low") {
        return WiringFault{FaultKind::DataLow, n, 0};
    }
    if (rest == "high") {
        return WiringFault{FaultKind::DataHigh, n, 0};
    }
    const int other = ParseDataLine(rest);
    // A line swapped with itself ("d3-d3") and any unknown rest ("d3-up") are rejected.
    if (other < 0 || other == line) {
        return std::nullopt;
    }
    const auto m = static_cast<std::uint8_t>(other);
    // Ordered smaller first, so "d5-d2" equals {DataSwapped, 2, 5}, the value AllFaults holds.
    return WiringFault{FaultKind::DataSwapped, std::min(n, m), std::max(n, m)};
}

std::string FaultAdvice(WiringFault fault) {
    switch (fault.kind) {
        case FaultKind::None:
            return "every wire as it should be";
        case FaultKind::DataLow:
            return DataLine(fault.line) + " is open or shorted to ground";
        case FaultKind::DataHigh:
            return DataLine(fault.line) + " is open or shorted to +5 V";
        case FaultKind::DataSwapped:
            return "data lines " + std::to_string(fault.line) + " and " + std::to_string(fault.other) +
                   " are swapped: port pin " + std::to_string(fault.line + FirstDataPin) + " must go to DB" +
                   std::to_string(fault.line) + ", pin " + std::to_string(fault.other + FirstDataPin) +
                   " to DB" + std::to_string(fault.other);
        default:
            return FindControlFault(fault.kind)->advice;
    }
}

}  // namespace lcd
