// SPDX-License-Identifier: GPL-3.0-or-later
#include "StandardInput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <stdexcept>

#include "text/TextEncoding.h"
#include "text/TextOutput.h"

namespace lcd::cli {
namespace {

// Enough of a line to hold the characters the text routines draw of it, at four bytes a character and
// with a byte order mark or two before them.
constexpr std::size_t HeldLineBytes = 4 * MaxTextLength + 16;

}  // namespace

int LineReader::NextByte() {
    if (ended_) {
        return -1;
    }
    if (next_ == filled_) {
        // One byte past the bound is asked for, to tell an input that ends at it from one that goes on.
        ssize_t got = 0;
        do {
            got = ::read(fd_, buffer_, std::min(sizeof buffer_, MaxBytes + 1 - total_));
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            throw std::runtime_error(std::string("could not read standard input: ") + std::strerror(errno));
        }
        if (got == 0) {
            ended_ = true;
            return -1;
        }
        next_ = 0;
        filled_ = static_cast<std::size_t>(got);
        total_ += filled_;
    }
    const bool pastBound = total_ - (filled_ - next_) == MaxBytes;
    if (pastBound) {
        boundReached_ = true;
        ended_ = true;
        return -1;
    }
    return static_cast<unsigned char>(buffer_[next_++]);
}

bool LineReader::ReadLine(std::string& line, bool& cut) {
    line.clear();
    bool held = true;  // the whole line so far is held
    int byte = NextByte();
    if (byte < 0) {
        return false;
    }
    for (; byte >= 0 && byte != '\n'; byte = NextByte()) {
        if (line.size() < HeldLineBytes) {
            line.push_back(static_cast<char>(byte));
        } else {
            held = false;
        }
    }
    if (held && line.ends_with('\r')) {
        line.pop_back();
    }
    const std::size_t drawn = DrawnPart(line).size();
    cut = drawn < line.size() || !held;
    line.resize(drawn);
    return true;
}

std::vector<std::string> LineReader::ReadLines(std::ostream& warnings) {
    std::vector<std::string> lines;
    std::string line;
    bool cut = false;
    while (ReadLine(line, cut)) {
        if (lines.size() == DisplayTextLines) {
            warnings << "lcdctl: warning: the display has 8 text lines; the ninth line read is ignored\n";
            break;  // the lines after it stay for a later text command
        }
        if (cut) {
            warnings << "lcdctl: warning: line " << lines.size() + 1 << " read is longer than the "
                     << MaxTextLength << " characters a line can hold; the rest of it is ignored\n";
        }
        lines.push_back(line);
    }
    if (boundReached_) {
        warnings << "lcdctl: warning: standard input goes on past " << MaxBytes / 1024
                 << " KiB, more than the display can show; the rest is not read\n";
        boundReached_ = false;
    }
    return lines;
}

}  // namespace lcd::cli
