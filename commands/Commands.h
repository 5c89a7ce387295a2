// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The bodies of the display commands, shared by the window and the command line. They touch nothing but
// the bus they are given: whatever they read of the window or the command line comes in as arguments.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/BitmapImport.h"
#include "picture/GrayPicture.h"
#include "picture/PictureOptions.h"

namespace lcd {

class DisplayBus;
class StopSignal;
struct BitmapFont;

// How many steps (port writes) a body makes when it runs to its end, for a progress bar.
std::uint64_t InitLCDSteps();
std::uint64_t ClearDisplaySteps();
std::uint64_t WholeScreenSteps();  // WriteLCDPages: Draw Picture, Show BMP, a picture
std::uint64_t TestSteps();

// Where the Test command is, for the status line: page 0-7 and step 0-127, -1 before it starts.
struct TestProgress {
    std::atomic<int> page{-1};
    std::atomic<int> step{-1};
};

inline constexpr std::chrono::milliseconds TestStepPause{100};

void ClearDisplay(DisplayBus& bus);

// Display on, clear, then the banner naming the two small-font routines it shows.
void InitLCD(DisplayBus& bus);

// The first eight memo lines (UTF-8) onto the eight pages, in the small or the large font. Does not clear
// first: columns beyond each line keep what they showed.
void WriteText(DisplayBus& bus, const std::vector<std::string>& memoLines, bool smallFont);

// Lines (UTF-8) in a font drawn from a font file, one under the other from page 0, each taking the font's
// pages; a line that does not fit on the display is left out. Does not clear first either.
void WriteFontText(DisplayBus& bus, const std::vector<std::string>& lines, const BitmapFont& font);

// A # glyph walking along every page, one column a step, a blank drawn four columns behind it, with a
// pause after each step that a stop request ends at once.
void RunTest(DisplayBus& bus, const StopSignal& stop, TestProgress& progress,
             std::chrono::milliseconds pause);

void DrawPicture(DisplayBus& bus);

// The display half of Show BMP: the file's first bytes (byteCount of them, the rest zero), as read raw,
// converted at fixed offsets, and sent.
void ShowBMPOnDisplay(DisplayBus& bus, BitmapImport& bitmap, const BMPFileBuffer& fileBytes,
                      std::size_t byteCount);

// A picture laid on the display by the converter, made pixels with the tone and sent as Show BMP sends its
// converted picture (WriteLCDPages).
void ShowPictureOnDisplay(DisplayBus& bus, const GrayPicture& picture, const PictureTone& tone);

// A picture laid on a canvas smaller than the display (or placed off the corner), made pixels with the tone
// and sent to the pages it covers only: each covered page from column at.x, the canvas's width of bytes.
// A page the canvas covers in part keeps, in its other rows, the bits `held` has there (what the module
// was last sent, display layout). The canvas must fit on the display at that place (std::invalid_argument
// otherwise).
void ShowPlacedPicture(DisplayBus& bus, const GrayPicture& picture, const PictureTone& tone, PicturePlace at,
                       const PageBuffer& held);

// The port writes ShowPlacedPicture makes.
std::uint64_t PlacedPictureSteps(CanvasSize size, PicturePlace at);

}  // namespace lcd
