// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The register writes that QEMU's emulated parallel port logs (-trace parallel_ioport_write), split into
// the runs the kernel check's guest marks.
//
// A run marker is two writes to the status register, which drives no pin of the module: RunMarkerLead,
// then RunMarkerFlag | run number. The lead is even, so the parallel-port driver's own status writes
// (it clears the EPP timeout bit by writing an odd value and then the same value even) cannot start one.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <vector>

namespace lcd {

inline constexpr std::uint8_t DataOffset = 0;
inline constexpr std::uint8_t StatusOffset = 1;
inline constexpr std::uint8_t ControlOffset = 2;
inline constexpr std::uint8_t RunMarkerLead = 0x5A;
inline constexpr std::uint8_t RunMarkerFlag = 0x80;

struct PortRegisterWrite {
    std::uint8_t offset;  // from the port's base address
    std::uint8_t value;
    friend bool operator==(const PortRegisterWrite&, const PortRegisterWrite&) = default;
};

// Lines other than parallel_ioport_write ones are skipped; one whose address or value cannot be read
// throws std::runtime_error naming its line number.
std::vector<PortRegisterWrite> ReadQemuTraceLog(std::istream& in);

struct TraceRun {
    int number;
    // The registers as they stood at the marker, set by whatever wrote them last (the driver's probe, the
    // run before).
    std::uint8_t dataAtStart;
    std::uint8_t controlAtStart;
    std::vector<PortRegisterWrite> writes;  // data and control writes from the marker to the next one
    // Writes to offset 3: only a 16-bit write to the control register (direct I/O's outw) makes them, so
    // they tell which backend wrote.
    std::size_t wordHighByteWrites = 0;
};

// Writes to the status register and to offset 3 (the high byte of a 16-bit write to the control register)
// reach no pin and are left out of the runs. Throws std::runtime_error when the runs are not numbered
// 1, 2, 3 ... in order, or when data or control was never written before a marker, so its level is not
// known.
std::vector<TraceRun> SplitRuns(const std::vector<PortRegisterWrite>& writes);

}  // namespace lcd
