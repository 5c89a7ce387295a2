// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>
#include <string>
#include <string_view>

namespace lcd {

// What a C array file declares beside an array NAME (picture/CArrayFormat.cpp), each NAME followed by one of
// these: so that the pictures of one file are named apart in everything they declare, not only the arrays.
namespace CArraySuffix {
inline constexpr std::string_view Width = "_width";
inline constexpr std::string_view Height = "_height";
inline constexpr std::string_view Durations = "_ms";
// A compressed animation: its count of frames and the size of the buffer it plays into, the first frame
// whole, the runs of the others and where each frame's runs start, and the routines that play them.
inline constexpr std::string_view Frames = "_frames";
inline constexpr std::string_view BufferSize = "_buffer_size";
inline constexpr std::string_view FirstFrame = "_first";
inline constexpr std::string_view Runs = "_runs";
inline constexpr std::string_view RunStarts = "_run_starts";
inline constexpr std::string_view Apply = "_apply";
inline constexpr std::string_view Send = "_send";
}  // namespace CArraySuffix

inline constexpr std::array<std::string_view, 11> CArraySuffixes{"",
                                                                 CArraySuffix::Width,
                                                                 CArraySuffix::Height,
                                                                 CArraySuffix::Durations,
                                                                 CArraySuffix::Frames,
                                                                 CArraySuffix::BufferSize,
                                                                 CArraySuffix::FirstFrame,
                                                                 CArraySuffix::Runs,
                                                                 CArraySuffix::RunStarts,
                                                                 CArraySuffix::Apply,
                                                                 CArraySuffix::Send};

// A header's include guard, from the name that names the file: "LOGO_H".
inline std::string CIncludeGuard(std::string_view name) {
    std::string guard;
    std::transform(name.begin(), name.end(), std::back_inserter(guard),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return guard + "_H";
}

}  // namespace lcd
