// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "KnownTrace.h"
#include "OutsideProgram.h"
#include "ScratchDirectory.h"

namespace lcd::testing {
namespace {

// GTKWave reads the file into its own format and writes it back as a VCD; the same changes must come
// out that went in.
TEST(GtkwaveTrace, ReadsTheFileAndFindsTheSameChanges) {
    for (const char* tool : {"vcd2fst", "fst2vcd"}) {
        ASSERT_TRUE(OnPath(tool)) << MissingProgram(tool, "gtkwave");
    }
    ScratchDirectory scratch;
    const std::filesystem::path directory = scratch.Root();
    BusRecorder recorder;
    RegisterFeed feed(recorder);
    RecordKnownSequence(feed);
    const std::filesystem::path vcd = directory / "trace.vcd";
    const std::filesystem::path fst = directory / "trace.fst";
    const std::filesystem::path back = directory / "back.vcd";
    recorder.SaveVcd(vcd.string());
    ASSERT_EQ(std::system(("vcd2fst '" + vcd.string() + "' '" + fst.string() + "' >/dev/null").c_str()), 0);
    ASSERT_EQ(std::system(("fst2vcd '" + fst.string() + "' > '" + back.string() + "'").c_str()), 0);
    std::ifstream in(back);
    EXPECT_EQ(Sorted(ReadVcd(in)), Sorted(KnownSequenceChanges));
}

}  // namespace
}  // namespace lcd::testing
