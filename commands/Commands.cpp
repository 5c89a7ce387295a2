// SPDX-License-Identifier: GPL-3.0-or-later
#include "Commands.h"

#include <algorithm>
#include <string_view>

#include "display/ControllerAddressing.h"
#include "display/DisplayBus.h"
#include "display/StopSignal.h"
#include "drawing/BitmapImport.h"
#include "drawing/BuiltInPicture.h"
#include "drawing/OneBit.h"
#include "drawing/TextEncoding.h"
#include "drawing/TextOutput.h"

namespace lcd {
namespace {

// The bus cost of the building blocks: five writes an instruction, four a data byte.
constexpr std::uint64_t InstructionWrites = 5;
constexpr std::uint64_t DataWrites = 4;
constexpr std::uint64_t ToBothHalves = 2 * InstructionWrites;
// Page and column instructions, then a data byte for every column.
constexpr std::uint64_t PageWrites = 2 * ToBothHalves + DisplayColumns * DataWrites;
constexpr std::uint64_t ScreenWrites = DisplayPages * PageWrites;

struct BannerLine {
    std::uint8_t x;
    std::uint8_t y;
    std::string_view text;
};
constexpr BannerLine Banner[] = {
    {0, 0, "PrintLCDText"},  {1, 1, "SetLCDXY(1,1)"}, {2, 2, "SetLCDXY(2,2)"},
    {3, 3, "SetLCDXY(3,3)"}, {2, 6, "SetLCDXY(2,6)"},
};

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
            const int shown = left >= DisplayColumns ? 0 : std::min(5, DisplayColumns - left);
            writes += 2 * ToBothHalves + static_cast<std::uint64_t>(shown) * DataWrites;
        }
    }
    return DisplayPages * writes;
}

}  // namespace

const char* CommandName(CommandKind kind) {
    switch (kind) {
        case CommandKind::InitializeLCD:
            return "Initialize LCD";
        case CommandKind::ClearDisplay:
            return "Clear Display";
        case CommandKind::WriteText:
            return "Write Text";
        case CommandKind::DrawPicture:
            return "Draw Picture";
        case CommandKind::Test:
            return "Test";
        case CommandKind::ShowBMP:
            return "Show BMP";
        case CommandKind::WiringCheck:
            return "Wiring check";
        case CommandKind::ShowPicture:
            return "Show picture";
        case CommandKind::ReplayCapture:
            return "Replay capture";
        case CommandKind::PlayAnimation:
            return "Play";
    }
    return "";
}

std::uint64_t ExpectedPortWrites(CommandKind kind) {
    switch (kind) {
        case CommandKind::InitializeLCD:
            return ToBothHalves + ToBothHalves + ScreenWrites + BannerWrites();
        case CommandKind::ClearDisplay:
            return ToBothHalves + ScreenWrites;
        case CommandKind::WriteText:
        case CommandKind::WiringCheck:
        case CommandKind::ReplayCapture:
        case CommandKind::PlayAnimation:
            return 0;
        case CommandKind::DrawPicture:
        case CommandKind::ShowBMP:
        case CommandKind::ShowPicture:
            return ScreenWrites;
        case CommandKind::Test:
            return TestWrites();
    }
    return 0;
}

void ClearDisplay(DisplayBus& bus) {
    ClearLCD(bus);
}

void InitLCD(DisplayBus& bus) {
    LCDDisplayOn(bus);
    ClearLCD(bus);
    for (const BannerLine& line : Banner) {
        SetLCDXY(bus, line.x, line.y);
        PrintLCDText(bus, line.text);
    }
}

void WriteText(DisplayBus& bus, const std::vector<std::string>& memoLines, bool smallFont) {
    SetLCDStartLine(bus, 0);
    for (std::uint8_t page = 0; page < DisplayPages; ++page) {
        const std::string line = page < memoLines.size() ? memoLines[page] : std::string();
        if (smallFont) {
            PrintLCDTextAt(bus, 0, page, ToSmallFontText(line));
        } else {
            PrintLCDLargeText(bus, 0, page, ToLargeFontText(line));
        }
    }
}

void RunTest(DisplayBus& bus, const StopSignal& stop, TestProgress& progress,
             std::chrono::milliseconds pause) {
    for (std::uint8_t page = 0; page < DisplayPages; ++page) {
        progress.page = page;
        for (int j = 0; j < DisplayColumns; ++j) {
            progress.step = j;
            PrintLCDChar(bus, static_cast<std::uint8_t>(j), page, ' ');
            PrintLCDChar(bus, static_cast<std::uint8_t>((j + 4) % 256), page, '#');
            if (pause.count() > 0) {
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
    bitmap.BMPFileBuffer = fileBytes;
    bitmap.LoadedByteCount = byteCount;
    bitmap.ConvertBMPToPages();
    WriteLCDPages(bus, bitmap.BMPPageBuffer);
}

void ShowPictureOnDisplay(DisplayBus& bus, const GrayPicture& picture, const PictureTone& tone) {
    WriteLCDPages(bus, ToOneBit(picture, tone));
}

}  // namespace lcd
