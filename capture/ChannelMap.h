// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lcd {

// The module's signals, in the order a summary lists them: all but R/W a capture must show; without R/W
// (a module whose R/W is tied low) every cycle is a write.
enum class BusSignal : std::uint8_t { D0, D1, D2, D3, D4, D5, D6, D7, E, DI, CS1, CS2, RW };
inline constexpr std::size_t BusSignalCount = 13;

// "D0" ... "D7", "E", "DI", "CS1", "CS2", "RW".
const char* BusSignalName(BusSignal signal);

// For each signal, the name of the capture's channel that carries it; empty: the channel named as the
// signal (DI may also be named RS). Names compare without regard to case.
struct ChannelMap {
    std::array<std::string, BusSignalCount> captureNames;

    const std::string& operator[](BusSignal signal) const {
        return captureNames[static_cast<std::size_t>(signal)];
    }
    friend bool operator==(const ChannelMap&, const ChannelMap&) = default;
};

// Reads "D0=LA0,D1=LA1,E=LA8,RS=LA9" (any order, any subset, spaces around names ignored; RS stands for
// DI). Throws CaptureError naming the item for an unknown signal, a signal given twice, an item without
// '=' or an empty name. An empty text is the empty map.
ChannelMap ParseChannelMap(std::string_view text);

// One logic channel of a capture: its bit in a sample and its name.
struct CaptureChannel {
    // The index of a signal the capture does not show (R/W, when no channel carries it).
    static constexpr unsigned None = ~0u;

    unsigned index;
    std::string name;
};

// Which channel of the capture carries each signal, per the map: a channel named in the map (or, with
// no entry, named as the signal; for DI, the one named DI, else RS) is found by its exact name, else by
// the one name that differs from it only in case; R/W, not mapped, may have none (CaptureChannel::None).
// Throws CaptureError naming the first signal that has no channel (and the capture's first channels and how
// many more), or a name that two channels answer to or bear.
std::array<CaptureChannel, BusSignalCount> ResolveChannels(const std::vector<CaptureChannel>& available,
                                                           const ChannelMap& map);

}  // namespace lcd
