// SPDX-License-Identifier: GPL-3.0-or-later
#include "StrToInt.h"

#include "files/VisibleText.h"

namespace lcd {

namespace {

std::string NotAnIntegerMessage(std::string_view text) {
    return "'" + VisibleText(text) + "' is not a valid integer value";
}

}  // namespace

ConversionError::ConversionError(std::string_view text) : std::runtime_error(NotAnIntegerMessage(text)) {}

// Only the space character is trimmed, and a text that is empty, all spaces or just a sign throws.
// For example, " -12 " is trimmed to "-12", the value goes 0, -1, -12, and it stays negative.
std::int32_t StrToInt(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && text[first] == ' ') {
        ++first;
    }
    while (last > first && text[last - 1] == ' ') {
        --last;
    }
    bool negative = false;
    if (first < last && (text[first] == '+' || text[first] == '-')) {
        negative = text[first] == '-';
        ++first;
    }
    if (first == last) {
        throw ConversionError(text);
    }
    // Accumulate as a negative number so that -2147483648 fits without overflow.
    constexpr std::int64_t lowest = -2'147'483'648LL;
    std::int64_t value = 0;
    for (std::size_t i = first; i < last; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            throw ConversionError(text);
        }
        value = value * 10 - (c - '0');
        // Checked after every digit, so value * 10 cannot overflow 64 bits. "2147483648" passes
        // here at -2147483648 and is turned away only after the negation below.
        if (value < lowest) {
            throw ConversionError(text);
        }
    }
    if (!negative) {
        value = -value;
        if (value > 2'147'483'647LL) {
            throw ConversionError(text);
        }
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace lcd
