// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "BusTransactions.h"
#include "RecordedBus.h"
#include "bus/DisplayHalf.h"

namespace lcd::testing {

// What a controller latched: an instruction or a data byte, and which controller took it.
struct BusEvent {
    enum class Kind { Instruction, Data };
    Kind kind;
    DisplayHalf half;
    std::uint8_t value;
    bool operator==(const BusEvent&) const = default;
};

inline BusEvent Instruction(DisplayHalf half, std::uint8_t value) {
    return {BusEvent::Kind::Instruction, half, value};
}
inline BusEvent Data(DisplayHalf half, std::uint8_t value) {
    return {BusEvent::Kind::Data, half, value};
}

inline std::ostream& operator<<(std::ostream& out, const BusEvent& event) {
    out << (event.kind == BusEvent::Kind::Instruction ? "instruction " : "data ")
        << (event.half == DisplayHalf::Left ? "L " : "R ");
    return out << std::hex << "0x" << static_cast<int>(event.value);
}

// Reads the recorded writes back as the two transactions the bus makes, each exactly as
// InstructionWrites or DataWrites spells it out for the select and the byte its first two writes name.
// Anything else fails the test, so a malformed transaction cannot pass for a good one.
inline std::vector<BusEvent> DecodeTransactions(const std::vector<PortWrite>& writes) {
    std::vector<BusEvent> events;
    std::size_t i = 0;
    const auto startsHere = [&](const std::vector<PortWrite>& transaction) {
        return writes.size() - i >= transaction.size() &&
               std::equal(transaction.begin(), transaction.end(), writes.begin() + static_cast<long>(i));
    };
    while (i < writes.size()) {
        const auto select = static_cast<std::uint8_t>(writes[i].value & 0x06);
        const auto value = static_cast<std::uint8_t>(i + 1 < writes.size() ? writes[i + 1].value : 0);
        const bool instruction = startsHere(InstructionWrites(value, select));
        if (!instruction && !startsHere(DataWrites(value, select))) {
            ADD_FAILURE() << "write " << i << " (" << writes[i] << ") starts no bus transaction";
            return events;
        }
        const DisplayHalf half = select == Left    ? DisplayHalf::Left
                                 : select == Right ? DisplayHalf::Right
                                                   : DisplayHalf::Both;
        events.push_back(instruction ? Instruction(half, value) : Data(half, value));
        i += instruction ? 5 : 4;
    }
    return events;
}

// What the controllers latched of everything the bus sent.
inline std::vector<BusEvent> Events(const RecordedBus& rec) {
    return DecodeTransactions(rec.recorder.writes);
}

}  // namespace lcd::testing
