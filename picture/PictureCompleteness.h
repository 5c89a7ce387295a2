// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

class QIODevice;

namespace lcd {

// A JPEG of more scans than this is refused: each scan is a pass over the whole picture (13 ms for 100
// megapixels here), and a progressive JPEG has about ten; 15,000 took two minutes.
inline constexpr std::size_t MaxJpegScans = 100;

// Why a picture file is refused on its structure alone, before anything is decoded, as the rest of a message
// that starts with the picture's name: "ends before its picture does: the file is cut short"; empty when
// nothing is wrong with it that this can tell. Reads the device from its current position.
//
// Most of Qt's readers show a file cut short as far as it goes, the rest gray or black, and report
// success, so the file is followed to its end:
//   JPEG: its markers, from the start to the end-of-image marker (an embedded thumbnail's own end marker and
//         data after the end do not mislead it), and no more than MaxJpegScans scans. A scan coded with
//         Huffman tables sequentially needs two bits a block at least (a DC code, and an end of block or an
//         AC code), a progressive DC scan one: a scan with fewer was cut short and its end marker put back.
//   GIF:  every image whole, up to its trailer or the file's end between two blocks; one image at least
//         ("holds no picture").
//   BMP:  the rows the header declares (uncompressed and bit-field bitmaps).
//   PNG:  every chunk whole, up to the end chunk's CRC.
//   XBM:  its bits up to the closing brace, as many as its width and height need.
// Any other format is left to its reader.
std::string ReasonToRefuse(QIODevice& device);

}  // namespace lcd
