// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace lcd {

// Looks at a CSV capture's text before libsigrok takes it. libsigrok makes a channel of every column of
// the first line and keeps a buffer of 4 Mi samples of them all (for 100,000 columns, 50 GB), and holds
// a line whole, split into its columns, however long it is: a line longer than MaxLineBytes or with more
// than MaxColumns columns is refused before libsigrok sees it.
class CsvGuard {
  public:
    static constexpr std::size_t MaxLineBytes = 64 * 1024;
    static constexpr std::size_t MaxColumns = 256;

    explicit CsvGuard(std::string separator) : separator_(std::move(separator)) {}

    // The next bytes of the file, in order. Throws CaptureError naming the line.
    void Check(std::string_view bytes);

  private:
    std::string separator_;
    std::uint64_t line_ = 1;
    std::size_t lineBytes_ = 0;
    std::size_t columns_ = 1;
    std::size_t separatorMatched_ = 0;  // of a separator cut by the end of a piece
};

}  // namespace lcd
