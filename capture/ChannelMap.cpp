// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChannelMap.h"

#include <algorithm>
#include <optional>

#include "capture/CaptureError.h"

namespace lcd {
namespace {

// Indexed by the BusSignal value, so the order must match the enum; BusSignalName and the default
// channel names both read from it.
constexpr std::array<const char*, BusSignalCount> SignalNames{"D0", "D1", "D2", "D3",  "D4",  "D5", "D6",
                                                              "D7", "E",  "DI", "CS1", "CS2", "RW"};

// Only ASCII A-Z are folded; every other byte, including each byte of a UTF-8 letter, must match
// exactly.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Lower maps one byte to one byte, so names of different lengths can never match and are turned
// away first.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Strips spaces and tabs only, at both ends; an all-blank text gives an empty view, e.g. "  E =
// LA8 " gives "E = LA8".
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// RS is tried first as the other name of DI; the match ignores case, so "cs1" gives CS1 and "rs"
// gives DI.
std::optional<BusSignal> SignalNamed(std::string_view name) {
    if (SameIgnoringCase(name, "RS")) {
        return BusSignal::DI;
    }
    for (std::size_t i = 0; i < BusSignalCount; ++i) {
        if (SameIgnoringCase(name, SignalNames[i])) {
            return static_cast<BusSignal>(i);
        }
    }
    return std::nullopt;
}

// The first few names and how many more: a capture may have thousands of channels.
std::string ChannelList(const std::vector<CaptureChannel>& available) {
    // A capture of 20 channels, say, lists the first 16 names and then " and 4 more".
    constexpr std::size_t named = 16;
    if (available.empty()) {
        return "it has no logic channels";
    }
    std::string list = "its channels: ";
    for (std::size_t i = 0; i < std::min(available.size(), named); ++i) {
        list += (i == 0 ? "" : ", ") + available[i].name;
    }
    if (available.size() > named) {
        list += " and " + std::to_string(available.size() - named) + " more";
    }
    return list;
}

// The channel answering to name: the one of that exact name, else the only one that differs in case.
const CaptureChannel* Find(const std::vector<CaptureChannel>& available, const std::string& name,
                           BusSignal signal) {
    // exact keeps the first channel of exactly that name, and sameName gathers the indices of all
    // of them so that duplicates can be reported; found is the one channel that differs only in
    // case.
    const CaptureChannel* exact = nullptr;
    const CaptureChannel* found = nullptr;
    std::vector<unsigned> sameName;
    for (const CaptureChannel& channel : available) {
        if (channel.name == name) {
            exact = exact ? exact : &channel;
            sameName.push_back(channel.index);
        } else if (SameIgnoringCase(channel.name, name)) {
            // A second channel that differs only in case throws at once, even when a channel of
            // the exact name also exists.
            if (found) {
                throw CaptureError(std::string("the channel for ") + BusSignalName(signal) +
                                   " is ambiguous: both '" + found->name + "' and '" + channel.name +
                                   "' answer to '" + name + "'; map it by its exact name");
            }
            found = &channel;
        }
    }
    // Two or more channels of exactly this name are refused, listing at most 16 of their indices
    // and then ", ...".
    if (sameName.size() > 1) {
        std::string numbers;
        for (std::size_t i = 0; i < std::min<std::size_t>(sameName.size(), 16); ++i) {
            numbers += (i == 0 ? "" : ", ") + std::to_string(sameName[i]);
        }
        numbers += sameName.size() > 16 ? ", ..." : "";
        throw CaptureError(std::string("the channel for ") + BusSignalName(signal) +
                           " is ambiguous: " + std::to_string(sameName.size()) + " channels are named '" +
                           name + "' (" + numbers +
                           "); give them names of their own (a CSV capture read with header=false has its "
                           "channels numbered)");
    }
    // An exact match wins over one that differs in case; nullptr when neither exists.
    return exact ? exact : found;
}

}  // namespace

const char* BusSignalName(BusSignal signal) {
    return SignalNames[static_cast<std::size_t>(signal)];
}

ChannelMap ParseChannelMap(std::string_view text) {
    ChannelMap map;
    // A blank text returns here, so "" or "  " is the empty map rather than an empty item.
    if (Trimmed(text).empty()) {
        return map;
    }
    std::size_t start = 0;
    // The loop runs while start <= size, so a trailing comma leaves one more, empty item: in
    // "D0=LA0," start becomes 7, the text's size, and that item throws. With no trailing comma,
    // start becomes size + 1 and the loop ends.
    while (start <= text.size()) {
        // npos is clamped to the text's size, so the last item runs to the end.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view item = Trimmed(text.substr(start, comma - start));
        start = comma + 1;
        if (item.empty()) {
            throw CaptureError("the channel map has an empty item (two commas in a row, or one at an end)");
        }
        const std::size_t equals = item.find('=');
        if (equals == std::string_view::npos) {
            throw CaptureError("the channel map item '" + std::string(item) + "' is not SIGNAL=CHANNEL");
        }
        // Both sides are trimmed, so "E = LA8" works; the channel name keeps its inner spaces and
        // its case.
        const std::string_view signalName = Trimmed(item.substr(0, equals));
        const std::string_view channelName = Trimmed(item.substr(equals + 1));
        const std::optional<BusSignal> signal = SignalNamed(signalName);
        if (!signal) {
            throw CaptureError("the channel map names '" + std::string(signalName) +
                               "', which is none of the signals D0-D7, E, DI (or RS), CS1, CS2, RW");
        }
        if (channelName.empty()) {
            throw CaptureError("the channel map gives " + std::string(BusSignalName(*signal)) +
                               " no channel name");
        }
        // The entry is indexed by the signal after RS is resolved, so "DI=a,RS=b" is refused as DI
        // given twice.
        std::string& entry = map.captureNames[static_cast<std::size_t>(*signal)];
        if (!entry.empty()) {
            throw CaptureError("the channel map gives " + std::string(BusSignalName(*signal)) + " twice");
        }
        entry = channelName;
    }
    return map;
}

std::array<CaptureChannel, BusSignalCount> ResolveChannels(const std::vector<CaptureChannel>& available,
                                                           const ChannelMap& map) {
    std::array<CaptureChannel, BusSignalCount> resolved;
    for (std::size_t i = 0; i < BusSignalCount; ++i) {
        const auto signal = static_cast<BusSignal>(i);
        // A mapped name is the only one tried; with no entry, the signal's own name is tried, and
        // for DI also RS, in that order.
        std::vector<std::string> names{map[signal]};
        if (names.front().empty()) {
            names = {SignalNames[i]};
            if (signal == BusSignal::DI) {
                names.push_back("RS");
            }
        }
        const CaptureChannel* found = nullptr;
        for (const std::string& name : names) {
            // Find can throw for an ambiguous name before the next name is tried: two channels
            // named DI throw even if an RS channel exists.
            if ((found = Find(available, name, signal))) {
                break;
            }
        }
        // Only R/W may go without a channel, and only when the map does not name one; a mapped R/W
        // that is missing still throws.
        if (!found && signal == BusSignal::RW && map[signal].empty()) {
            resolved[i] = CaptureChannel{CaptureChannel::None, {}};
            continue;
        }
        if (!found) {
            // Lists every name tried, e.g. "'DI' or 'RS'".
            std::string tried = "'" + names.front() + "'";
            for (std::size_t n = 1; n < names.size(); ++n) {
                tried += " or '" + names[n] + "'";
            }
            throw CaptureError(std::string("no channel carries ") + SignalNames[i] + ": none is named " +
                               tried + " (" + ChannelList(available) + "); map one with " + SignalNames[i] +
                               "=NAME");
        }
        resolved[i] = *found;
    }
    return resolved;
}

}  // namespace lcd
