#include "Pbm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace lcd {
namespace {

std::string Rows(const std::string& header, unsigned char first, unsigned char last) {
    std::string bytes(1024, '\0');
    bytes.front() = static_cast<char>(first);
    bytes.back() = static_cast<char>(last);
    return header + bytes;
}

ModuleImage Read(const std::string& bytes) {
    std::istringstream in(bytes);
    return ReadPbm(in);
}

TEST(Pbm, ReadsTheMostSignificantBitAsTheLeftmostPixel) {
    const ModuleImage image = Read(Rows("P4\n# made by hand\n128 64\n", 0x81, 0x01));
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
    for (const std::string& bytes : cases) {
        EXPECT_THROW(Read(bytes), std::runtime_error) << bytes.substr(0, 12);
    }
}

TEST(Pbm, SavesTheHeaderAndOneBitPerPixel) {
    ModuleImage image;
    image[0] = true;            // x 0, y 0
    image[1 * 128 + 9] = true;  // x 9, y 1: second byte of row 1, bit 6
    image[63 * 128 + 127] = true;
    const auto path = std::filesystem::temp_directory_path() / "pbm-test-save.pbm";
    SavePbm(path.string(), image);
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    std::string expected = "P4\n128 64\n" + std::string(1024, '\0');
    expected[10 + 0] = static_cast<char>(0x80);
    expected[10 + 16 + 1] = static_cast<char>(0x40);
    expected[10 + 1023] = static_cast<char>(0x01);
    EXPECT_EQ(bytes, expected);
}

}  // namespace
}  // namespace lcd
