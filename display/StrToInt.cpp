#include "StrToInt.h"

namespace lcd {

namespace {

// Appends the text with each C0 control character and DEL shown as its Unicode control picture
// (U+2400-U+241F, U+2421): a NUL would otherwise end the message wherever it is read as a C string, and
// a line feed or escape would garble it.
void AppendVisibly(std::string& out, std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            const unsigned picture = byte == 0x7F ? 0x2421 : 0x2400 + byte;
            out.push_back(static_cast<char>(0xE0 | (picture >> 12)));
            out.push_back(static_cast<char>(0x80 | ((picture >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (picture & 0x3F)));
        } else {
            out.push_back(c);
        }
    }
}

std::string NotAnIntegerMessage(std::string_view text) {
    std::string message;
    message.reserve(text.size() + 32);
    message.append("'");
    AppendVisibly(message, text);
    message.append("' is not a valid integer value");
    return message;
}

}  // namespace

ConversionError::ConversionError(std::string_view text) : std::runtime_error(NotAnIntegerMessage(text)) {}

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
