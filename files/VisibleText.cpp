// SPDX-License-Identifier: GPL-3.0-or-later
#include "VisibleText.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace lcd {
namespace {

// Indexed by a four-bit value, so it gives the upper-case hex digit for 0 to 15.
constexpr char HexDigits[] = "0123456789ABCDEF";

struct CodePoint {
    char32_t value;
    std::size_t length;  // in bytes
};

// The code point that starts at `at` if the bytes there are one well-formed UTF-8 sequence: no overlong
// form, no surrogate, nothing above U+10FFFF.
std::optional<CodePoint> DecodeAt(std::string_view text, std::size_t at) {
    // Bytes are read relative to `at`, so the caller must pass at < text.size(); the bytes after
    // the lead are read only after the length check below.
    const auto byteAt = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
    const std::uint8_t lead = byteAt(0);
    if (lead < 0x80) {
        return CodePoint{lead, 1};
    }
    std::size_t length = 0;
    char32_t value = 0;
    // The second byte may by default be any continuation byte; the three- and four-byte leads
    // narrow that range, and leads C0, C1 and F5-FF fall to the final else and are rejected.
    std::uint8_t lowestSecond = 0x80;
    std::uint8_t highestSecond = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        // For example, after E0 the second byte must be A0-BF, because E0 80-9F would spell a
        // value below U+0800, which fits in two bytes.
        lowestSecond = lead == 0xE0 ? 0xA0 : 0x80;   // below: overlong
        highestSecond = lead == 0xED ? 0x9F : 0xBF;  // above: a surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        lowestSecond = lead == 0xF0 ? 0x90 : 0x80;   // below: overlong
        highestSecond = lead == 0xF4 ? 0x8F : 0xBF;  // above: past U+10FFFF
    } else {
        return std::nullopt;
    }
    // A sequence cut short by the end of the text is rejected, and the caller then escapes only
    // its lead byte.
    if (text.size() - at < length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t next = byteAt(i);
        const std::uint8_t lowest = i == 1 ? lowestSecond : 0x80;
        const std::uint8_t highest = i == 1 ? highestSecond : 0xBF;
        if (next < lowest || next > highest) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: E2 80 AE gives 0x2, then 0x80, then 0x202E.
        value = (value << 6) | (next & 0x3Fu);
    }
    return CodePoint{value, length};
}

bool IsC0OrDelete(char32_t c) {
    return c < 0x20 || c == 0x7F;
}

bool ActsOnTheLayout(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) ||                   // C1 controls
           c == 0x061C || c == 0x200E || c == 0x200F ||  // bidirectional marks
           (c >= 0x202A && c <= 0x202E) ||               // embeddings and overrides
           (c >= 0x2066 && c <= 0x2069) ||               // isolates
           c == 0x2028 || c == 0x2029;                   // line and paragraph separators
}

// U+2400 plus the control's code, or U+2421 for DEL: three bytes in UTF-8.
void AppendControlPicture(std::string& out, char32_t control) {
    // ESC (0x1B) gives U+241B, written as E2 90 9B; every picture lies in U+2400-U+2421, so three
    // bytes always suffice.
    const char32_t picture = control == 0x7F ? 0x2421 : 0x2400 + control;
    out.push_back(static_cast<char>(0xE0 | (picture >> 12)));
    out.push_back(static_cast<char>(0x80 | ((picture >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (picture & 0x3F)));
}

void AppendHex(std::string& out, char32_t value, int digits) {
    // Writes exactly `digits` digits, most significant first and zero-padded; a byte needs 2 and
    // the layout code points here fit in 4.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out.push_back(HexDigits[(value >> shift) & 0xF]);
    }
}

}  // namespace

std::string VisibleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::optional<CodePoint> c = DecodeAt(text, at);
        // Only the one bad byte is escaped, and decoding resumes at the next byte, so "C3 28"
        // becomes "\xC3(" and keeps its valid part.
        if (!c) {
            out.append("\\x");
            AppendHex(out, static_cast<std::uint8_t>(text[at]), 2);
            ++at;
            continue;
        }
        if (IsC0OrDelete(c->value)) {
            AppendControlPicture(out, c->value);
        } else if (ActsOnTheLayout(c->value)) {
            out.append("\\u");
            AppendHex(out, c->value, 4);
        } else {
            // The original bytes are copied, not re-encoded.
            out.append(text.substr(at, c->length));
        }
        at += c->length;
    }
    return out;
}

}  // namespace lcd
