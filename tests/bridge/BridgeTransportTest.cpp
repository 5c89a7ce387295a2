// SPDX-License-Identifier: GPL-3.0-or-later
// The tool's own transport, `--port bridge`, driving the bridge's firmware in a simulated ATmega328P whose
// pins a virtual module follows: every command gives the picture and the transactions of the virtual module
// alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "BridgeSession.h"
#include "ScratchDirectory.h"
#include "picture/AnimationFiles.h"
#include "picture/BitmapFiles.h"

namespace lcd::testing {
namespace {

// Names one parameter row, pairing the test's title with a function that builds the request from
// the test's scratch directory, so a command that reads a file (Bmp) can write that file into a
// directory that lasts for the test.
struct CommandCase {
    const char* name;
    std::function<CommandRequest(const ScratchDirectory&)> request;
};

// Each case pairs one CommandCase with one Delay text, and gets a fresh board, session and
// reference session from BridgeSession.
class EveryCommand : public BridgeSession,
                     public ::testing::WithParamInterface<std::tuple<CommandCase, const char*>> {};

// A picture laid on the display by hand: a diagonal band, grey enough that the threshold cuts it.
std::shared_ptr<const GrayPicture> Band() {
    // Every pixel is set below, so no entry of the picture is left at its default.
    auto picture = std::make_shared<GrayPicture>();
    for (int row = 0; row < 64; ++row) {
        for (int column = 0; column < 128; ++column) {
            const auto at = static_cast<std::size_t>(row * 128 + column);
            // The whole 128 x 64 screen is marked as picture, so every byte of the display comes
            // from the levels below.
            picture->inPicture[at] = true;
            // The +256 keeps the left side non-negative, since column - 2 * row falls as low as
            // -126 and % would then give a negative result. Row 0, column 0 gives 256 % 32 = 0,
            // which is dark (40); column 12 gives 268 % 32 = 12, which is light (220). Row 1
            // shifts the same band two columns right, so 12 of every 32 columns are dark along a
            // diagonal.
            picture->level[at] = (column - 2 * row + 256) % 32 < 12 ? 40 : 220;
        }
    }
    // The picture is returned as const, so each request that shares it sees the same levels.
    return picture;
}

// Three frames of a bar moving right across a 32 x 16 GIF, 20 ms each.
std::shared_ptr<const PictureFileBytes> MovingBar() {
    // bar(k) returns a pixel test that is true for a 4-pixel-wide column starting at x = 8k,
    // whatever the row; bar(1) covers x = 8 to 11.
    const auto bar = [](int k) { return [k](int x, int) { return x >= 8 * k && x < 8 * k + 4; }; };
    // Each frame's test is paired with 2, the frame's duration given to TwoColourAnimatedGif, and
    // the bytes are wrapped under the name bar.gif.
    return std::make_shared<const PictureFileBytes>(
        PictureFileBytes{"bar.gif", TwoColourAnimatedGif(32, 16, {{bar(0), 2}, {bar(1), 2}, {bar(2), 2}})});
}

// The reference session, on the virtual module alone, gives the expected result; the bridge
// session must match it both on the pins the board drove and in its own virtual module.
TEST_P(EveryCommand, GivesThePictureAndTheTransactionsOfTheVirtualModuleAlone) {
    // These are the CommandCase and the Delay text from the row that Combine built.
    const auto& [command, delay] = GetParam();
    // The port is opened before the request is built, and Open asserts that the bridge came up on
    // firmware 1.
    Open();
    const ScratchDirectory scratch;
    // RunBoth sets the Delay on both sessions, requires both runs to finish, and compares their
    // port write counts; it also requires an empty timing verdict.
    RunBoth(command.request(scratch), delay);
    // Only the visible pages are compared, taken from the reference's module after its run.
    const PageBuffer shown = reference.Module().Snapshot().VisiblePages();
    EXPECT_EQ(pins->Snapshot().VisiblePages(), shown) << "the module on the pins";
    EXPECT_EQ(session.Module().Snapshot().VisiblePages(), shown) << "the tool's own virtual module";
    // The transactions latched from the board's pins, in order, must equal those latched from the
    // reference's listener.
    EXPECT_EQ(pinsLatched.Transactions(), referenceLatched.Transactions());
    // Without this check, two empty lists would pass the equality above.
    EXPECT_FALSE(referenceLatched.Transactions().empty());
    // The board must count no overruns over the whole command.
    EXPECT_EQ(board.Overruns(), 0u);
}

// There are 10 commands and 2 Delays, so Combine yields 20 cases.
INSTANTIATE_TEST_SUITE_P(Commands, EveryCommand,
                         ::
                             testing::Combine(::testing::Values(CommandCase{"Init",
                                                                            [](const ScratchDirectory&) {
                                                                                // The lambdas ignore the scratch directory, except
                                                                                // in the Bmp case.
                                                                                return CommandRequest(
                                                                                    InitializeLCDCommand{});
                                                                            }},
                                                                CommandCase{"Clear",
                                                                            [](const ScratchDirectory&) {
                                                                                return CommandRequest(
                                                                                    ClearDisplayCommand{});
                                                                            }},
                                                                CommandCase{"TextLarge",
                                                                            [](const ScratchDirectory&) {
                                                                                // The second line holds characters beyond ASCII, in
                                                                                // UTF-8, so the text goes over the bridge like any
                                                                                // other glyph.
                                                                                return CommandRequest(
                                                                                    WriteTextCommand{
                                                                                        .lines = {"Hello",
                                                                                                  "½ °C ▒"}});
                                                                            }},
                                                                CommandCase{"TextSmall",
                                                                            [](const ScratchDirectory&) {
                                                                                // The empty middle line is kept as a line of its
                                                                                // own.
                                                                                return CommandRequest(
                                                                                    WriteTextCommand{
                                                                                        .lines = {"small", "",
                                                                                                  "font ->"},
                                                                                        .smallFont = true});
                                                                            }},
                                                                CommandCase{"Picture",
                                                                            [](const ScratchDirectory&) {
                                                                                return CommandRequest(
                                                                                    DrawPictureCommand{});
                                                                            }},
                                                                CommandCase{
                                                                    "Test",
                                                                    [](const ScratchDirectory&) {
                                                                        // The Test command is given a pause of 1 ms, and the
                                                                        // board sleeps through it in simulated time.
                                                                        return CommandRequest(TestCommand{
                                                                            .pause =
                                                                                std::chrono::milliseconds(
                                                                                    1)});
                                                                    }},
                                                                CommandCase{
                                                                    "Bmp",
                                                                    [](const ScratchDirectory& scratch) {
                                                                        // Palette entry 0 black: a white
                                                                        // picture with a few dark bytes on
                                                                        // each half.
                                                                        const std::string path =
                                                                            scratch.Write(
                                                                                "dots.bmp",
                                                                                MonochromeFile(
                                                                                    0xFF,
                                                                                    {{PixelStart + 3, 0x0F},
                                                                                     {PixelStart + 40 * 16 +
                                                                                          12,
                                                                                      0x00},
                                                                                     {PixelStart + 63 * 16 +
                                                                                          8,
                                                                                      0x55}}));
                                                                        // Each row holds 128 one-bit pixels in 16 bytes.
                                                                        // PixelStart + 40 * 16 + 12 is therefore byte 12 of
                                                                        // pixel row 40, which covers pixels 96 to 103. In
                                                                        // that byte, 0x00 is all palette entry 0 and 0x55
                                                                        // alternates between the two entries.
                                                                        return CommandRequest(
                                                                            ShowBMPCommand{.file = path});
                                                                    }},
                                                                CommandCase{"Image",
                                                                            [](const ScratchDirectory&) {
                                                                                // The request carries the picture already built by
                                                                                // Band(), under the name band.
                                                                                return CommandRequest(
                                                                                    ShowPictureCommand{
                                                                                        .file = "band",
                                                                                        .grayPicture =
                                                                                            Band()});
                                                                            }},
                                                                CommandCase{"Play",
                                                                            [](const ScratchDirectory&) {
                                                                                // Only the animation is set; every other field of
                                                                                // PlayCommand keeps its default.
                                                                                PlayCommand play{};
                                                                                play.animation = MovingBar();
                                                                                return CommandRequest(play);
                                                                            }},
                                                                CommandCase{
                                                                    "WiringCheck",
                                                                    [](const ScratchDirectory&) {
                                                                        // The wiring check is given a pause of 0 ms, so it
                                                                        // waits between its steps only as its own code
                                                                        // requires.
                                                                        return CommandRequest(
                                                                            WiringCheckCommand{
                                                                                .pause =
                                                                                    std::chrono::milliseconds(
                                                                                        0)});
                                                                    }}),
                                              ::testing::Values("0", "1")),
                         [](const auto& row) {
                             // The case name joins the command and the Delay, for example
                             // PictureAtDelay1, which gives each of the 20 cases a distinct, valid
                             // test name.
                             return std::string(std::get<0>(row.param).name) + "AtDelay" +
                                    std::get<1>(row.param);
                         });

}  // namespace
}  // namespace lcd::testing
