// SPDX-License-Identifier: GPL-3.0-or-later
#include "CharacterRanges.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace lcd {
namespace {

// Parses one code as hexadecimal after "0x" or "0X" and as decimal otherwise. Every character must
// be a digit, so "", "0x", "65a" and " 65" all fail. Syntax is judged before size, so
// "99999999999999999999" counts as a well-formed number and is reported as lying past 0x10FFFF.
std::optional<char32_t> CodeOf(std::string_view text, std::string& error) {
    const bool hexadecimal = text.starts_with("0x") || text.starts_with("0X");
    const std::string_view digits = hexadecimal ? text.substr(2) : text;
    std::uint64_t value = 0;
    const auto [end, failure] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, hexadecimal ? 16 : 10);
    if (digits.empty() || failure == std::errc::invalid_argument || end != digits.data() + digits.size()) {
        error = "'" + std::string(text) + "' is no character code (a number such as 65 or 0x41)";
        return std::nullopt;
    }
    // On result_out_of_range, from_chars still moves `end` past the digits but leaves `value`
    // untouched, so the flag itself must be tested and not only `value`.
    if (failure == std::errc::result_out_of_range || value > LastCodePoint) {
        error = "'" + std::string(text) + "' lies past the last character code, 0x10FFFF";
        return std::nullopt;
    }
    return static_cast<char32_t>(value);
}

// Splits the item at its first dash. Without a dash the item is a single code, so "176" gives
// {176, 176]; "0x2500-0x257F" gives {0x2500, 0x257F}. "65-" fails as an empty code, and a second
// dash lands in the second half and fails there.
std::optional<CharacterRange> RangeOf(std::string_view item, std::string& error) {
    if (item.empty()) {
        error = "an empty item between commas";
        return std::nullopt;
    }
    const std::size_t dash = item.find('-');
    const std::optional<char32_t> first = CodeOf(item.substr(0, dash), error);
    if (!first) {
        return std::nullopt;
    }
    if (dash == std::string_view::npos) {
        return CharacterRange{*first, *first};
    }
    const std::optional<char32_t> last = CodeOf(item.substr(dash + 1), error);
    if (!last) {
        return std::nullopt;
    }
    // Equal ends such as "65-65" are allowed and give one code.
    if (*last < *first) {
        error = "'" + std::string(item) + "' runs backwards";
        return std::nullopt;
    }
    return CharacterRange{*first, *last};
}

}  // namespace

// The loop runs while `start` is at most the length, so an empty text or a trailing comma yields
// an empty last item and an error. Tracing "32-126,176": the first item is [0,6), `start` becomes
// 7, no further comma is found so it is clamped to 10, the item is "176", and `start` becomes 11,
// which ends the loop.
std::optional<std::vector<CharacterRange>> ParseCharacterRanges(std::string_view text, std::string& error) {
    std::vector<CharacterRange> ranges;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::optional<CharacterRange> range = RangeOf(text.substr(start, comma - start), error);
        if (!range) {
            return std::nullopt;
        }
        ranges.push_back(*range);
        start = comma + 1;
    }
    return JoinedRanges(std::move(ranges));
}

// Sorts by first code, then extends the last kept range whenever the next one starts no more than
// one past its end. {32,126} and {127,130} become {32,130}. {10,20} and {12,15} stay {10,20},
// because of the max.
std::vector<CharacterRange> JoinedRanges(std::vector<CharacterRange> ranges) {
    std::sort(ranges.begin(), ranges.end(),
              [](const CharacterRange& a, const CharacterRange& b) { return a.first < b.first; });
    std::vector<CharacterRange> joined;
    for (const CharacterRange& range : ranges) {
        if (!joined.empty() && range.first <= joined.back().last + 1) {
            joined.back().last = std::max(joined.back().last, range.last);
        } else {
            joined.push_back(range);
        }
    }
    return joined;
}

}  // namespace lcd
