// SPDX-License-Identifier: GPL-3.0-or-later
// A CSV capture, which libsigrok cannot tell by its content, read with its format named by hand. In a
// program of its own: libsigrok 0.5.2's CSV input keeps a few bytes per column that sr_input_free never
// releases (a minimal program calling only libsigrok shows the same), which LeakSanitizer is told to
// overlook here and nowhere else. libsigrok and GLib keep no frame pointers, so only the slow unwinder
// finds libsigrok among the allocation's callers.

#include <gtest/gtest.h>

#include <string>

#include "ReplayFixture.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libsigrok.so\n";
}

extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

namespace lcd::testing {
namespace {

TEST_F(ReplayFixture, ACsvCaptureWithItsFormatAndRateNamedByHand) {
    // One sample a microsecond: 0xA5 as data to the left half, latched as E falls at the third sample.
    const std::string csv =
        "D0,D1,D2,D3,D4,D5,D6,D7,E,DI,CS1,CS2\n"
        "1,0,1,0,0,1,0,1,0,1,1,0\n"
        "1,0,1,0,0,1,0,1,1,1,1,0\n"
        "1,0,1,0,0,1,0,1,0,1,1,0\n"
        "1,0,1,0,0,1,0,1,0,1,1,0\n";
    ReplayOptions options;
    options.inputFormat = "csv:samplerate=1M";
    const CaptureSummary summary = Replay(scratch.Write("capture.csv", {csv.begin(), csv.end()}), options);
    EXPECT_EQ(model.Snapshot().controllers[0].ram[0], 0xA5);
    EXPECT_EQ(summary.latched, (LatchCounts{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(summary.format, "csv");
    EXPECT_EQ(summary.samples, 4u);
    EXPECT_EQ(summary.sampleRateHz, 1'000'000u);
    EXPECT_EQ(summary.lengthNs, 4000);
    EXPECT_FALSE(summary.timing.AnyViolation()) << summary.timing.Verdict();
}

}  // namespace
}  // namespace lcd::testing
