/*
 * Turns the module's snapshot into a picture file. PackedRow reads each row through
 * ModuleSnapshot::PixelOn and packs it eight pixels to a byte, and the two encoders wrap those
 * rows. PBM puts the rows as they are after a fixed text header. PNG puts a filter byte before
 * each row, deflates the whole with zlib and frames it in IHDR, IDAT and IEND chunks, each with a
 * big-endian length and a CRC. EncodeImageFor picks between the two by the path's extension.
 */
#include "ModuleImage.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <stdexcept>

#include "display/PageBuffer.h"
#include "module/ModuleSnapshot.h"

namespace lcd::cli {
namespace {

// Whole bytes per packed row, one bit per column.
constexpr std::size_t RowBytes = DisplayColumns / 8;

// One row packed eight pixels a byte, leftmost pixel in the top bit; `litBit` is what a lit pixel gets.
std::array<std::uint8_t, RowBytes> PackedRow(const ModuleSnapshot& module, int y, bool litBit) {
    std::array<std::uint8_t, RowBytes> row{};
    for (int x = 0; x < DisplayColumns; ++x) {
        if (module.PixelOn(x, y) == litBit) {
            // Example: x = 10 sets bit 0x20 of byte 1.
            row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
    return row;
}

void AppendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// The length counts only the data, but the CRC covers the four type letters and the data, so
// `typed` is built once and used for both; `type` is a four-letter literal, and its terminating
// nul is dropped.
void AppendChunk(std::string& out, const char (&type)[5], const std::string& data) {
    AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    AppendBigEndian(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                          static_cast<uInt>(typed.size()))));
}

}  // namespace

std::string EncodePbm(const ModuleSnapshot& module) {
    std::string out = "P4\n128 64\n";
    for (int y = 0; y < DisplayRows; ++y) {
        const auto row = PackedRow(module, y, true);  // in PBM, 1 is black
        out.append(row.begin(), row.end());
    }
    return out;
}

std::string EncodePng(const ModuleSnapshot& module) {
    std::string raw;
    for (int y = 0; y < DisplayRows; ++y) {
        raw.push_back(0);                              // filter type None
        const auto row = PackedRow(module, y, false);  // in 1-bit greyscale, 0 is black
        raw.append(row.begin(), row.end());
    }
    // compressBound gives the worst-case size. compress2 writes a zlib stream, which IDAT needs,
    // and sets packedSize to the bytes it used, so the string is cut to that.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("The picture could not be compressed for PNG.");
    }
    packed.resize(packedSize);

    std::string header;
    AppendBigEndian(header, DisplayColumns);
    AppendBigEndian(header, DisplayRows);
    header += std::string{1, 0, 0, 0, 0};  // bit depth 1, greyscale, deflate, no filter set, no interlace
    std::string out = "\x89PNG\r\n\x1a\n";
    AppendChunk(out, "IHDR", header);
    AppendChunk(out, "IDAT", packed);
    // IEND carries no data: its length is 0 and its CRC covers the type alone.
    AppendChunk(out, "IEND", "");
    return out;
}

std::string EncodeImageFor(const std::string& path, const ModuleSnapshot& module) {
    std::string lower = path;
    // The cast to unsigned char keeps std::tolower defined for bytes above 127. 'Shot.PBM' gives
    // PBM; 'shot.pbm.png', or a path with no extension, gives PNG.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.ends_with(".pbm") ? EncodePbm(module) : EncodePng(module);
}

}  // namespace lcd::cli
