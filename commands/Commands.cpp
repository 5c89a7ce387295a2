// SPDX-License-Identifier: GPL-3.0-or-later
#include "Commands.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "bus/ControllerAddressing.h"
#include "bus/DisplayBus.h"
#include "bus/StopSignal.h"
#include "picture/BitmapImport.h"
#include "picture/BuiltInPicture.h"
#include "picture/OneBit.h"
#include "text/FontText.h"
#include "text/TextEncoding.h"
#include "text/TextOutput.h"

namespace lcd {
namespace {

// The bus cost of the building blocks: five writes an instruction, four a data byte.
constexpr std::uint64_t InstructionWrites = 5;
constexpr std::uint64_t DataWrites = 4;
// One instruction sent once to each controller, so it costs two instructions' writes.
constexpr std::uint64_t ToBothHalves = 2 * InstructionWrites;
// Page and column instructions, then a data byte for every column.
constexpr std::uint64_t PageWrites = 2 * ToBothHalves + DisplayColumns * DataWrites;
// With eight pages and 128 columns this is 8 × (20 + 128 × 4) = 4256 writes.
constexpr std::uint64_t ScreenWrites = DisplayPages * PageWrites;

// x and y go to SetLCDXY and text to PrintLCDText.
struct BannerLine {
    std::uint8_t x;
    std::uint8_t y;
    std::string_view text;
};
// InitLCD draws this array and BannerWrites counts it, so an edit here changes both alike.
constexpr BannerLine Banner[] = {
    {0, 0, "PrintLCDText"},  {1, 1, "SetLCDXY(1,1)"}, {2, 2, "SetLCDXY(2,2)"},
    {3, 3, "SetLCDXY(3,3)"}, {2, 6, "SetLCDXY(2,6)"},
};

// For example, "PrintLCDText" costs 20 + 12 × SmallCellWidth × 4 writes, which is 308 with
// six-column cells.
constexpr std::uint64_t BannerWrites() {
    std::uint64_t writes = 0;
    for (const BannerLine& line : Banner) {
        // SetLCDXY, then six columns (glyph and blank) a character.
        writes += 2 * ToBothHalves + line.text.size() * SmallCellWidth * DataWrites;
    }
    return writes;
}

// Each step draws two five-column glyphs, each addressed anew; near the right edge the columns past 127
// are not sent.
constexpr std::uint64_t TestWrites() {
    std::uint64_t writes = 0;
    for (int j = 0; j < DisplayColumns; ++j) {
        for (const int left : {j, j + 4}) {
            // A glyph at column 125 sends min(5, 3) = 3 columns, and one at 128 or past sends none
            // but still pays its addressing.
            const int shown = left >= DisplayColumns ? 0 : std::min(5, DisplayColumns - left);
            writes += 2 * ToBothHalves + static_cast<std::uint64_t>(shown) * DataWrites;
        }
    }
    // Every page repeats the same walk, so one page's count is multiplied by the page count.
    return DisplayPages * writes;
}

}  // namespace

std::uint64_t InitLCDSteps() {
    // Display on to both halves, then what ClearDisplaySteps counts for ClearLCD, then the banner.
    return ToBothHalves + ToBothHalves + ScreenWrites + BannerWrites();
}

std::uint64_t ClearDisplaySteps() {
    // ClearLCD is counted as one instruction to both halves followed by a whole screen of pages.
    return ToBothHalves + ScreenWrites;
}

std::uint64_t WholeScreenSteps() {
    return ScreenWrites;
}

std::uint64_t TestSteps() {
    return TestWrites();
}

void ClearDisplay(DisplayBus& bus) {
    ClearLCD(bus);
}

void InitLCD(DisplayBus& bus) {
    LCDDisplayOn(bus);
    ClearLCD(bus);
    // Each banner line is placed anew after the clear, so the lines can be listed in any order.
    for (const BannerLine& line : Banner) {
        SetLCDXY(bus, line.x, line.y);
        PrintLCDText(bus, line.text);
    }
}

void WriteText(DisplayBus& bus, const std::vector<std::string>& memoLines, bool smallFont) {
    SetLCDStartLine(bus, 0);
    for (std::uint8_t page = 0; page < DisplayPages; ++page) {
        // Memo lines past the eighth are ignored, and a page with no memo line is given an empty
        // string.
        const std::string line = page < memoLines.size() ? memoLines[page] : std::string();
        if (smallFont) {
            PrintLCDTextAt(bus, 0, page, ToSmallFontText(line));
        } else {
            PrintLCDLargeText(bus, 0, page, ToLargeFontText(line));
        }
    }
}

void WriteFontText(DisplayBus& bus, const std::vector<std::string>& lines, const BitmapFont& font) {
    SetLCDStartLine(bus, 0);
    for (std::size_t line = 0; line < lines.size() && (line + 1) * font.Pages() <= DisplayPages; ++line) {
        PrintFontText(bus, font, 0, static_cast<std::uint8_t>(line * font.Pages()),
                      ToCodePoints(lines[line]));
    }
}

void RunTest(DisplayBus& bus, const StopSignal& stop, TestProgress& progress,
             std::chrono::milliseconds pause) {
    for (std::uint8_t page = 0; page < DisplayPages; ++page) {
        // These are atomic, so another thread can read them for the status line while the test
        // runs.
        progress.page = page;
        for (int j = 0; j < DisplayColumns; ++j) {
            progress.step = j;
            // The blank lands where the # was drawn four steps earlier and erases it.
            PrintLCDChar(bus, static_cast<std::uint8_t>(j), page, ' ');
            PrintLCDChar(bus, static_cast<std::uint8_t>((j + 4) % 256), page, '#');
            // With a zero pause, the bus is not finished after each step and nothing waits.
            if (pause.count() > 0) {
                bus.Finish();  // the step is on the module before the pause
                stop.Pause(pause);
            }
        }
    }
}

void DrawPicture(DisplayBus& bus) {
    WriteLCDPages(bus, BuiltInPicture);
}

void ShowBMPOnDisplay(DisplayBus& bus, BitmapImport& bitmap, const BMPFileBuffer& fileBytes,
                      std::size_t byteCount) {
    // The bytes and their count must be in the import object before the conversion reads them.
    bitmap.BMPFileBuffer = fileBytes;
    bitmap.LoadedByteCount = byteCount;
    bitmap.ConvertBMPToPages();
    WriteLCDPages(bus, bitmap.BMPPageBuffer);
}

void ShowPictureOnDisplay(DisplayBus& bus, const GrayPicture& picture, const PictureTone& tone) {
    WriteLCDPages(bus, ToOneBit(picture, tone));
}

namespace {

// The display pages a canvas at this place covers, first and last.
std::pair<int, int> CoveredPages(CanvasSize size, PicturePlace at) {
    // For example, y 5 and height 10 give pages 0 to (5 + 10 − 1) / 8 = 1.
    return {at.y / 8, (at.y + size.height - 1) / 8};
}

}  // namespace

void ShowPlacedPicture(DisplayBus& bus, const GrayPicture& picture, const PictureTone& tone, PicturePlace at,
                       const PageBuffer& held) {
    const CanvasSize size = picture.size;
    // Works on a copy, so `held` is left as it was; rows the canvas misses keep its bits.
    PageBuffer display = held;
    PlaceOnDisplay(ToOneBit(picture, tone), size, at, display);
    const auto [firstPage, lastPage] = CoveredPages(size, at);
    for (int page = firstPage; page <= lastPage; ++page) {
        SetLCDPage(bus, static_cast<std::uint8_t>(page));
        SetLCDColumn(bus, static_cast<std::uint8_t>(at.x));
        // Each page's bytes are taken from the display-layout copy, starting at column at.x, for
        // the canvas's width.
        bus.WriteLCDData(&display[static_cast<std::size_t>(page * DisplayColumns + at.x)],
                         static_cast<std::uint32_t>(size.width));
    }
}

std::uint64_t PlacedPictureSteps(CanvasSize size, PicturePlace at) {
    const auto [firstPage, lastPage] = CoveredPages(size, at);
    // For example, width 20 at y 5 with height 10 covers two pages, giving 2 × (20 + 20 × 4) = 200
    // writes.
    return static_cast<std::uint64_t>(lastPage - firstPage + 1) *
           (2 * ToBothHalves + static_cast<std::uint64_t>(size.width) * DataWrites);
}

}  // namespace lcd
