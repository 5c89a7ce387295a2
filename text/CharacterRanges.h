// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lcd {

// A run of character codes (Unicode code points), both ends included.
struct CharacterRange {
    char32_t first;
    char32_t last;
    friend bool operator==(const CharacterRange&, const CharacterRange&) = default;
};

// The last code point Unicode has.
inline constexpr char32_t LastCodePoint = 0x10FFFF;

// What a font file's table holds when nothing else is asked for: the printable ASCII characters.
inline const std::vector<CharacterRange> PrintableAscii{{32, 126}};

// The same codes as ranges in order of their first code, overlapping or touching ones joined, so that
// every code is in exactly one.
std::vector<CharacterRange> JoinedRanges(std::vector<CharacterRange> ranges);

// A list such as "32-126,176,0x2500-0x257F": codes and ranges of codes, decimal or hexadecimal after 0x,
// separated by commas, as JoinedRanges gives them back. Returns nothing and says why in `error` for an empty
// item, a code that is no number or lies past U+10FFFF, or a range that runs backwards.
std::optional<std::vector<CharacterRange>> ParseCharacterRanges(std::string_view text, std::string& error);

}  // namespace lcd
