// SPDX-License-Identifier: GPL-3.0-or-later
#include "QemuTrace.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace lcd {
namespace {

// Any line that contains this event name anywhere is read as a register write, and every other
// line of the log is skipped.
constexpr std::string_view TraceEvent = "parallel_ioport_write";

// The byte after "<key> 0x" in the line, or nothing when it is not there or is not a byte.
std::optional<std::uint8_t> HexField(const std::string& line, std::string_view key) {
    // The first occurrence of "<key> 0x" is used, and at most two characters after it are parsed.
    // For example "val 0x5a" gives 0x5A, while "addr 0x378" parses "37" but fails the check below
    // because '8' follows.
    const std::string prefix = std::string(key) + " 0x";
    const auto at = line.find(prefix);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::string digits = line.substr(at + prefix.size(), 2);
    std::size_t used = 0;
    unsigned long value = 0;
    try {
        value = std::stoul(digits, &used, 16);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // The number must end the line or be followed by a space. This rejects values wider than two
    // hex digits instead of truncating them.
    const std::size_t end = at + prefix.size() + used;
    const bool ends = end == line.size() || line[end] == ' ';
    if (used == 0 || !ends || value > 0xFF) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

}  // namespace

std::vector<PortRegisterWrite> ReadQemuTraceLog(std::istream& in) {
    std::vector<PortRegisterWrite> writes;
    std::string line;
    // The count includes every line, skipped ones too, so an error names the line's real position
    // in the log.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.find(TraceEvent) == std::string::npos) {
            continue;
        }
        const auto address = HexField(line, "addr");
        const auto value = HexField(line, "val");
        // Only offsets 0 to 3 from the base are accepted, because SplitRuns sorts every write into
        // data, status, control or offset 3.
        if (!address || !value || *address > 3) {
            throw std::runtime_error("trace line " + std::to_string(number) +
                                     " is not a register write: " + line);
        }
        writes.push_back(PortRegisterWrite{*address, *value});
    }
    return writes;
}

std::vector<TraceRun> SplitRuns(const std::vector<PortRegisterWrite>& writes) {
    std::vector<TraceRun> runs;
    // These follow every data and control write in the log, including those before the first
    // marker. That is how the first run's starting levels come from the driver's probe.
    std::optional<std::uint8_t> data;
    std::optional<std::uint8_t> control;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const PortRegisterWrite& write = writes[i];
        if (write.offset == StatusOffset) {
            // A lead value that is not directly followed by a flagged status write is dropped like
            // any other status write, since status drives no pin.
            const bool marker = write.value == RunMarkerLead && i + 1 < writes.size() &&
                                writes[i + 1].offset == StatusOffset &&
                                (writes[i + 1].value & RunMarkerFlag) != 0;
            if (!marker) {
                continue;
            }
            // The pre-increment consumes the flagged write, and its low seven bits are the run
            // number: 0x5A then 0x83 marks run 3.
            const int number = writes[++i].value & ~RunMarkerFlag;
            if (number != static_cast<int>(runs.size()) + 1) {
                throw std::runtime_error("run marker " + std::to_string(number) + " where run " +
                                         std::to_string(runs.size() + 1) + " was due");
            }
            if (!data || !control) {
                throw std::runtime_error("run " + std::to_string(number) +
                                         " starts before the data and control registers were ever written");
            }
            // Writes before the first marker update data and control but belong to no run.
            runs.push_back(TraceRun{number, *data, *control, {}, 0});
            continue;
        }
        if (write.offset == DataOffset) {
            data = write.value;
        } else if (write.offset == ControlOffset) {
            control = write.value;
        } else {
            if (!runs.empty()) {
                ++runs.back().wordHighByteWrites;
            }
            continue;
        }
        // A data or control write is recorded after it updates the level, so the next marker sees
        // it.
        if (!runs.empty()) {
            runs.back().writes.push_back(write);
        }
    }
    return runs;
}

}  // namespace lcd
