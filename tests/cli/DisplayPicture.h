// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "OutsideProgram.h"
#include "RunLcdctl.h"

namespace lcd::testing {

// A 128 x 64 picture drawn by hand, true where the display is lit (black in the image files).
struct Picture {
    std::array<std::array<bool, 128>, 64> lit{};
    Picture& Set(int x, int y) {
        lit.at(static_cast<std::size_t>(y)).at(static_cast<std::size_t>(x)) = true;
        return *this;
    }
    bool At(int x, int y) const {
        return lit.at(static_cast<std::size_t>(y)).at(static_cast<std::size_t>(x));
    }
    // Written out as a binary PBM by hand: rows of 16 bytes, leftmost pixel in the top bit, 1 black.
    std::string Pbm() const {
        std::string out = "P4\n128 64\n";
        for (const auto& row : lit) {
            for (std::size_t byte = 0; byte < 16; ++byte) {
                unsigned bits = 0;
                for (std::size_t bit = 0; bit < 8; ++bit) {
                    bits |= row[byte * 8 + bit] ? 0x80u >> bit : 0u;
                }
                out.push_back(static_cast<char>(bits));
            }
        }
        return out;
    }
    // In the display's page layout: byte page * 128 + column, bit 0 the page's top row.
    std::string Pages() const {
        std::string pages(1024, '\0');
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 128; ++x) {
                if (At(x, y)) {
                    pages[static_cast<std::size_t>((y / 8) * 128 + x)] |= static_cast<char>(1 << (y % 8));
                }
            }
        }
        return pages;
    }
    friend bool operator==(const Picture&, const Picture&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Picture& picture) {
    for (const auto& row : picture.lit) {
        for (bool on : row) {
            out << (on ? '#' : '.');
        }
        out << '\n';
    }
    return out;
}

// ImageMagick reads a picture file (the format told by its name, as given: "png:out.png" forces one) and
// writes it out as a plain-text PBM: "P1", the size, then a 0 or 1 a pixel, 1 black.
inline Picture ReadWithImageMagick(const std::string& file, const std::string& folder) {
    if (!OnPath("convert")) {
        throw std::runtime_error(MissingProgram("convert", "imagemagick"));
    }
    const ProgramResult converted =
        RunProgram({"/usr/bin/convert", file, "-compress", "none", "pbm:-"}, folder);
    if (converted.status != 0) {
        throw std::runtime_error("convert could not read " + file + ": " + converted.err);
    }
    std::istringstream text(converted.out);
    std::string magic;
    int width = 0;
    int height = 0;
    text >> magic >> width >> height;
    if (magic != "P1" || width != 128 || height != 64) {
        throw std::runtime_error("convert saw " + magic + " " + std::to_string(width) + " x " +
                                 std::to_string(height) + " in " + file);
    }
    Picture picture;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            char pixel = 0;
            text >> pixel;
            if (pixel == '1') {
                picture.Set(x, y);
            }
        }
    }
    return picture;
}

}  // namespace lcd::testing
