// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace lcd {

// Bytes each row buffer given to UndoPngFilter must hold beyond its row: pixels of 3 and 4 bytes are loaded
// and stored 4 bytes at a time.
inline constexpr std::size_t PngFilterPadding = 4;

// Undoes one of a PNG row's five filters (0 none, 1 sub, 2 up, 3 average, 4 Paeth), from the n bytes of
// `in` into `out`, against `above`, the row above already undone (zeros above the first), with pixels of
// `bpp` bytes (at least 1); `out` and `above` hold PngFilterPadding bytes more, `in` as many readable. False
// for any other filter.
bool UndoPngFilter(std::uint8_t filter, const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* out,
                   std::size_t n, std::size_t bpp);

}  // namespace lcd
