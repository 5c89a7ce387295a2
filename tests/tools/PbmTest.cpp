// SPDX-License-Identifier: GPL-3.0-or-later
#include "replay/Pbm.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace lcd {
namespace {

// Builds a header followed by 1024 zero bytes, which at eight pixels a byte is exactly 128 × 64
// pixels. `first` becomes the byte holding the eight leftmost pixels of row 0, and `last` the byte
// holding the eight rightmost pixels of row 63.
std::string Rows(const std::string& header, unsigned char first, unsigned char last) {
    std::string bytes(1024, '\0');
    bytes.front() = static_cast<char>(first);
    bytes.back() = static_cast<char>(last);
    return header + bytes;
}

// Wraps the bytes in a stream so that ReadPbm can be fed a literal string.
LitPixels Read(const std::string& bytes) {
    std::istringstream in(bytes);
    return ReadPbm(in);
}

TEST(Pbm, ReadsTheMostSignificantBitAsTheLeftmostPixel) {
    // 0x81 sets bits 7 and 0 of the first byte, which are columns 0 and 7 of row 0. 0x01 sets bit
    // 0 of the last byte, which is column 127 of row 63, so three pixels are lit. The header's
    // comment line must be skipped for this to pass.
    const LitPixels image = Read(Rows("P4\n# made by hand\n128 64\n", 0x81, 0x01));
    EXPECT_EQ(image.count(), 3u);
    EXPECT_TRUE(image[0 * 128 + 0]);
    EXPECT_TRUE(image[0 * 128 + 7]);
    EXPECT_TRUE(image[63 * 128 + 127]);
}

TEST(Pbm, RefusesAnythingButA128By64BinaryBitmap) {
    const std::string cases[] = {
        Rows("P1\n128 64\n", 0, 0),                             // plain PBM
        Rows("P4\n64 128\n", 0, 0),                             // turned
        Rows("P4\n128 64", 0, 0),                               // no whitespace after the height
        std::string("P4\n128 64\n") + std::string(1023, '\0'),  // a byte short
        Rows("P4\n128 64\n", 0, 0) + "x",                       // a byte too many
    };
    // Every case must throw, and the first 12 bytes of each input are printed to show which case
    // was let through.
    for (const std::string& bytes : cases) {
        EXPECT_THROW(Read(bytes), std::runtime_error) << bytes.substr(0, 12);
    }
}

}  // namespace
}  // namespace lcd
