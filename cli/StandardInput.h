// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace lcd::cli {

// Reads text lines from a descriptor (lcdctl's standard input), never more than the display can show:
// at most eight lines a call, each cut to the characters the text routines draw (with a warning), and
// no more than MaxBytes in all, so an endless input such as /dev/zero cannot fill the memory. A line ends
// at "\n" (a "\r" before it is dropped).
class LineReader {
  public:
    static constexpr std::size_t MaxBytes = 64 * 1024;

    explicit LineReader(int fd) : fd_(fd) {}

    // The next lines for one text command; warnings go to `warnings`, one "lcdctl: warning: " line each.
    // Throws std::runtime_error ("could not read standard input: <reason>") when a read fails.
    std::vector<std::string> ReadLines(std::ostream& warnings);

  private:
    // The next byte, or -1 at the end of the input or of MaxBytes.
    int NextByte();
    // Reads one line; false when the input had none left.
    bool ReadLine(std::string& line, bool& cut);

    int fd_;
    char buffer_[4096];
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
    std::size_t total_ = 0;
    bool ended_ = false;
    bool boundReached_ = false;
};

}  // namespace lcd::cli
