#include "DisplayLines.h"

#include <cstdint>
#include <limits>

namespace lcd {
namespace {

bool IsContinuationByte(char byte) {
    return (static_cast<std::uint8_t>(byte) & 0xC0) == 0x80;
}

// How many bytes a UTF-8 sequence that starts with this byte claims: 1 for ASCII and for a byte that
// starts none.
std::size_t ClaimedLength(char byte) {
    const auto lead = static_cast<std::uint8_t>(byte);
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    return 1;
}

}  // namespace

std::string_view DrawablePart(std::string_view utf8Line) {
    if (utf8Line.size() <= MaxLineBytes) {
        return utf8Line;
    }
    // A character is at most four bytes long: if one of the three bytes before the cut starts a sequence
    // that reaches past it, that character goes whole. Anything else is cut where it stands, a stray byte
    // being a character of its own.
    std::size_t start = MaxLineBytes;
    for (int back = 0; back < 3 && IsContinuationByte(utf8Line[start]); ++back) {
        --start;
    }
    const bool reachesPast = start < MaxLineBytes && start + ClaimedLength(utf8Line[start]) > MaxLineBytes;
    return utf8Line.substr(0, reachesPast ? start : MaxLineBytes);
}

bool ReadDisplayLine(std::istream& input, std::string& line) {
    line.clear();
    bool readAny = false;
    bool cut = false;
    char byte = 0;
    while (input.get(byte)) {
        readAny = true;
        if (byte == '\n') {
            break;
        }
        if (line.size() == MaxLineBytes) {
            // One byte past the limit is kept, so DrawablePart can tell a whole character from a cut one.
            line.push_back(byte);
            input.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
            cut = true;
            break;
        }
        line.push_back(byte);
    }
    if (!readAny) {
        return false;
    }
    // As std::getline: a last line without its '\n' is a line, and leaves the end of input noted but no
    // failure.
    if (input.fail() && input.eof()) {
        input.clear(std::ios::eofbit);
    }
    if (cut) {
        line.resize(DrawablePart(line).size());
    } else if (line.ends_with('\r')) {
        line.pop_back();
    }
    return true;
}

}  // namespace lcd
