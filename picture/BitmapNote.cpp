// SPDX-License-Identifier: GPL-3.0-or-later
#include "BitmapNote.h"

#include <vector>

namespace lcd {
namespace {

// Puts ", " between the parts and not before the first, so {"compressed", "stored top row first"}
// gives "compressed, stored top row first" and an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : ", ") + part;
    }
    return text;
}

}  // namespace

// Only exactly 1 takes the singular, so 0 reads "0 bits per pixel".
std::string PerPixel(int bits) {
    return bits == 1 ? "1 bit per pixel" : std::to_string(bits) + " bits per pixel";
}

// The checks run in a fixed order and the first that applies gives the whole note: a wrong size or
// depth hides layout faults, and layout faults hide a short file.
std::string BitmapLayoutNote(const BitmapShape& shape, std::size_t fileBytes) {
    const bool sizeAndDepthFit =
        shape.width == DisplayColumns && shape.height == DisplayRows && shape.bitsPerPixel == 1;
    if (!sizeAndDepthFit) {
        return "The file is " + std::to_string(shape.width) + " x " + std::to_string(shape.height) + " at " +
               PerPixel(shape.bitsPerPixel) + "; " + ExpectedLayout + ShowsScrambled;
    }
    // The two lists are filled in pairs, so each fault found has its wanted form at the same
    // place.
    std::vector<std::string> found;
    std::vector<std::string> wanted;
    if (shape.topDown) {
        found.push_back("stored top row first");
        wanted.push_back("bottom row first");
    }
    if (shape.compression != 0) {
        found.push_back("compressed");
        wanted.push_back("uncompressed");
    }
    if (shape.pixelDataOffset != BMPHeaderSize) {
        found.push_back("with its pixels from byte " + std::to_string(shape.pixelDataOffset));
        wanted.push_back("pixels from byte " + std::to_string(BMPHeaderSize));
    }
    if (!found.empty()) {
        return "The file is 128 x 64 at 1 bit per pixel, " + Joined(found) + "; " + ExpectedLayout + ", " +
               Joined(wanted) + ShowsScrambled;
    }
    // Only a correctly laid-out file gets here, so a short file is the last thing left that can
    // change what the display shows.
    if (fileBytes < BMPFileSize) {
        // The display is sent zero bytes for what the file lacks, so those pixels take palette entry 0.
        const std::string missing = shape.setBitsAreDark
                                        ? "palette entry 0, the lighter colour, and show unlit."
                                        : "palette entry 0, and show lit.";
        return "The file holds only " + std::to_string(fileBytes) + " of the " + std::to_string(BMPFileSize) +
               " bytes of a 128 x 64 bitmap; the rows it lacks are taken as zero bytes, " + missing;
    }
    // An empty note means the display shows the picture as an image viewer does.
    return {};
}

}  // namespace lcd
