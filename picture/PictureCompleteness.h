// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QIODevice;

namespace lcd {

// True when a JPEG, GIF or uncompressed BMP file ends before its (first) picture does. Qt's readers show
// such a file as far as it goes, the rest gray or black, and report success; the readers of the other
// formats refuse a cut file themselves. Reads the device from its current position; anything that is not
// one of these three formats, or that they cannot judge, counts as complete.
//   JPEG: the markers are followed from the start; a file ends early when it ends before the end-of-image
//         marker, so an embedded thumbnail's own end marker or data after the end do not mislead it.
//   GIF:  the first image's data must end with its terminating empty block.
//   BMP:  the rows the header declares must all be in the file (uncompressed and bit-field bitmaps).
bool EndsBeforeItsPicture(QIODevice& device);

// The same for a picture shown as an animation: a GIF must hold every image whole, up to its trailer or
// whatever follows the last image.
bool EndsBeforeItsLastFrame(QIODevice& device);

}  // namespace lcd
