// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "BusFixture.h"
#include "bus/ControllerAddressing.h"
#include "bus/DelaySource.h"
#include "bus/DisplayBus.h"
#include "bus/StopSignal.h"
#include "module/ModuleModel.h"
#include "port/TDLPortIO.h"

namespace lcd::testing {
namespace {

// The real display bus, with no port open and no delay, driving the model.
class RoundTrip : public BusFixture {
  protected:
    // Attaching in the constructor means every bus call a test makes reaches this model; the base
    // is built first, then the model, then the body runs.
    RoundTrip() { pins.Attach(model); }

    ModuleModel model;
};

TEST_F(RoundTrip, ClearLCDBlanksTheScreenAndZeroesBothRams) {
    LCDDisplayOn(bus);
    SetLCDStartLine(bus, 9);  // a scroll left over from earlier must not survive the clear
    ClearLCD(bus);

    const ModuleSnapshot snapshot = model.Snapshot();
    for (const ControllerState& state : snapshot.controllers) {
        EXPECT_TRUE(state.displayOn);
        EXPECT_EQ(state.startLine, 0);
        EXPECT_EQ(state.ram, (std::array<std::uint8_t, 512>{}));
    }
    // ASSERT rather than EXPECT, so the first lit pixel stops the scan instead of printing up to
    // 8192 failures.
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            ASSERT_FALSE(snapshot.PixelOn(x, y)) << x << "," << y;
        }
    }
    // The clear may only send instructions the model recognises.
    EXPECT_EQ(snapshot.latched.unknownInstructions, 0u);
}

struct PagesCase {
    std::string name;
    std::function<void(PageBuffer&)> fill;
    std::function<bool(int x, int y)> lit;  // the picture, written out independently of the buffer layout
};

// Prints just the case name, as the std::function members have no useful printed form.
void PrintTo(const PagesCase& c, std::ostream* os) {
    *os << c.name;
}
std::string CaseName(const ::testing::TestParamInfo<PagesCase>& row) {
    return row.param.name;
}

class WritePagesTest : public RoundTrip, public ::testing::WithParamInterface<PagesCase> {};

// Fills the buffer, turns the display on, and compares every pixel of the snapshot with the case's
// own description of the picture.
TEST_P(WritePagesTest, ImageEqualsTheBufferPixelForPixel) {
    PageBuffer buffer{};
    GetParam().fill(buffer);
    LCDDisplayOn(bus);
    WriteLCDPages(bus, buffer);

    const ModuleSnapshot snapshot = model.Snapshot();
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            ASSERT_EQ(snapshot.PixelOn(x, y), GetParam().lit(x, y)) << "pixel " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buffers, WritePagesTest,
    ::testing::Values(PagesCase{"OnePixelInEachCorner",
                                [](PageBuffer& b) {
                                    b[0] = 0x01;              // page 0, column 0, row 0
                                    b[127] = 0x01;            // page 0, column 127, row 0
                                    // Buffer index is page * 128 + column and bit n is row page *
                                    // 8 + n: bit 7 of page 7 is row 63.
                                    b[7 * 128] = 0x80;        // page 7, column 0, row 63
                                    b[7 * 128 + 127] = 0x80;  // page 7, column 127, row 63
                                },
                                [](int x, int y) { return (x == 0 || x == 127) && (y == 0 || y == 63); }},
                      PagesCase{"BytesEitherSideOfTheControllerBoundary",
                                [](PageBuffer& b) {
                                    // Page 3 covers rows 24 to 31; column 63 is the left
                                    // controller's last and column 64 the right's first, where
                                    // 0x0F lights only rows 24 to 27.
                                    b[3 * 128 + 63] = 0xFF;
                                    b[3 * 128 + 64] = 0x0F;
                                },
                                [](int x, int y) {
                                    return (x == 63 && y >= 24 && y <= 31) || (x == 64 && y >= 24 && y <= 27);
                                }},
                      PagesCase{"AllLit", [](PageBuffer& b) { b.fill(0xFF); }, [](int, int) { return true; }},
                      PagesCase{"TopRowOfEachPage", [](PageBuffer& b) { b.fill(0x01); },
                                [](int, int y) { return y % 8 == 0; }}),
    CaseName);

}  // namespace
}  // namespace lcd::testing
