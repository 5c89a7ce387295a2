// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pbm.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace lcd {
namespace {

// Bytes in one packed row, eight pixels a byte; the width is a multiple of 8, so no row carries
// padding bits.
constexpr int RowBytes = ImageWidth / 8;

// The next header number, after whitespace and '#' comments.
int HeaderNumber(std::istream& in) {
    // Skips any run of whitespace and comment lines; getline consumes a comment through its
    // newline.
    while (true) {
        const int next = in.peek();
        if (next == '#') {
            std::string comment;
            std::getline(in, comment);
        } else if (next == ' ' || next == '\t' || next == '\n' || next == '\r') {
            in.get();
        } else {
            break;
        }
    }
    int value = 0;
    // Fails on a non-digit or at end of input. A negative number still parses and is then refused
    // by the size check.
    if (!(in >> value)) {
        throw std::runtime_error("the PBM header lacks its width or height");
    }
    return value;
}

}  // namespace

LitPixels ReadPbm(std::istream& in) {
    char magic[2] = {};
    if (!in.read(magic, 2) || magic[0] != 'P' || magic[1] != '4') {
        throw std::runtime_error("not a binary PBM (P4) file");
    }
    const int width = HeaderNumber(in);
    const int height = HeaderNumber(in);
    if (width != ImageWidth || height != ImageHeight) {
        throw std::runtime_error("the PBM is " + std::to_string(width) + " x " + std::to_string(height) +
                                 ", not 128 x 64");
    }
    // Exactly one whitespace character ends the header.
    if (const int separator = in.get();
        separator != ' ' && separator != '\t' && separator != '\n' && separator != '\r') {
        // A '#' comment placed straight after the height, or end of input (get returns eof), is
        // refused here rather than skipped.
        throw std::runtime_error("the PBM header does not end in whitespace");
    }
    LitPixels image;
    for (int y = 0; y < ImageHeight; ++y) {
        char row[RowBytes];
        if (!in.read(row, RowBytes)) {
            throw std::runtime_error("the PBM ends at row " + std::to_string(y) + " of 64");
        }
        for (int x = 0; x < ImageWidth; ++x) {
            // P4 packs each row's pixels most significant bit first, a set bit being a lit pixel:
            // x = 10 reads byte 1 with mask 0x80 >> 2 = 0x20. The image is stored row after row,
            // index y * width + x.
            image[static_cast<std::size_t>(y * ImageWidth + x)] =
                (static_cast<unsigned char>(row[x / 8]) & (0x80 >> (x % 8))) != 0;
        }
    }
    // Even a single trailing newline counts as extra data and is refused.
    if (in.peek() != std::char_traits<char>::eof()) {
        throw std::runtime_error("the PBM has bytes after its 64 rows");
    }
    return image;
}

LitPixels ReadPbmFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot open \"" + path + "\": " + std::strerror(errno));
    }
    try {
        return ReadPbm(file);
    } catch (const std::runtime_error& error) {
        // Rethrown with the path in front, so each message from ReadPbm names the file it came
        // from.
        throw std::runtime_error("\"" + path + "\": " + error.what());
    }
}

}  // namespace lcd
