// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "FileSizeLimit.h"
#include "KnownTrace.h"
#include "ScratchDirectory.h"
#include "module/BusRecorder.h"

namespace lcd::testing {
namespace {

// Renders the recorder's dump to a string through WriteVcd. Tests then compare the text or parse
// it with ReadVcd. Calling it twice with no recording in between gives the same text.
std::string Vcd(const BusRecorder& recorder) {
    std::ostringstream out;
    recorder.WriteVcd(out);
    return out.str();
}

// Sorted compares the changes as a set, because the order of changes within one time mark is not
// fixed.
TEST(BusRecorderVcd, GivesTheWrittenPinLevelsAtTheWrittenTimes) {
    BusRecorder recorder;
    RegisterFeed feed(recorder);
    RecordKnownSequence(feed);
    EXPECT_EQ(recorder.StepCount(), 7u);
    EXPECT_EQ(Sorted(ReadVcd(Vcd(recorder))), Sorted(KnownSequenceChanges));
}

// sigrok's reader makes the samples of a time step only when the next time mark comes, so a dump that
// stopped at its last change would lose the last levels (and with them the last transaction).
TEST(BusRecorderVcd, EndsWithATimeMarkOneMicrosecondAfterTheLastChange) {
    BusRecorder recorder;
    RegisterFeed feed(recorder);
    RecordKnownSequence(feed);  // the last change at 3000
    // The known sequence's last change is at 3000, so the closing mark is #4000. An empty recorder
    // still writes its initial levels and a #1000 mark, so a reader gets one sample.
    EXPECT_TRUE(Vcd(recorder).ends_with("\n0j\n#4000\n")) << Vcd(recorder);
    BusRecorder empty;
    EXPECT_TRUE(
        Vcd(empty).ends_with("$dumpvars\n0c\n0d\n0e\n0f\n0g\n0h\n0i\n0j\n0k\n0l\n1m\n0n\n$end\n#1000\n"))
        << Vcd(empty);
}

// R/W is a wire of the dump only when a step drove it high: a trace of writes alone keeps its twelve.
TEST(BusRecorderVcd, HoldsRWOnlyWhenAReadDroveIt) {
    BusRecorder writes;
    // A step on both line groups without the RW bit leaves the wire out, so the dump keeps twelve
    // wires.
    writes.PinsSet({0x3F, PinLevels::CS1}, LineGroup::Both, 1000);
    EXPECT_EQ(Vcd(writes).find(" RW $end"), std::string::npos);

    BusRecorder reads;
    reads.PinsSet({0x00, PinLevels::CS1 | PinLevels::RW}, LineGroup::Control, 1000);
    reads.PinsSet({0xA0, PinLevels::CS1 | PinLevels::RW | PinLevels::E}, LineGroup::Both, 2000);
    reads.PinsSet({0xA0, PinLevels::CS1}, LineGroup::Control, 3000);
    const std::string vcd = Vcd(reads);
    EXPECT_NE(vcd.find("$var wire 1 o RW $end"), std::string::npos) << vcd;
    EXPECT_NE(vcd.find("$dumpvars\n0c\n0d\n0e\n0f\n0g\n0h\n0i\n0j\n0k\n0l\n1m\n0n\n0o\n$end\n"),
              std::string::npos)
        << vcd;
    // RW is wire o. It rises at 1000, stays high while the data and E change at 2000, and falls
    // with E at 3000.
    EXPECT_NE(vcd.find("#1000\n1o\n#2000\n1h\n1j\n1k\n#3000\n0k\n0o\n"), std::string::npos) << vcd;
}

// Clear drops the steps but keeps the pin levels. The expected time-0 levels are where the known
// sequence ended. The first new step lands at file time 1000 although it was written at 2,000,000.
TEST(BusRecorderVcd, ANewRecordingStartsFromTheLevelsTheLastOneLeft) {
    BusRecorder recorder;
    RegisterFeed feed(recorder);
    RecordKnownSequence(feed);
    recorder.Clear();
    EXPECT_EQ(recorder.StepCount(), 0u);
    feed.Write(ControlRegister, 0x07, 2'000'000);
    const std::vector<VcdChange> expected = {
        {0, "D0", 0}, {0, "D1", 1}, {0, "D2", 0}, {0, "D3", 1},  {0, "D4", 1},  {0, "D5", 0},    {0, "D6", 1},
        {0, "D7", 0}, {0, "E", 0},  {0, "DI", 0}, {0, "CS1", 0}, {0, "CS2", 1}, {1000, "DI", 1},
    };
    EXPECT_EQ(Sorted(ReadVcd(Vcd(recorder))), Sorted(expected));
}

TEST(BusRecorderVcd, ATimestampThatGoesBackIsWrittenAtTheTimeBefore) {
    BusRecorder recorder;
    RegisterFeed feed(recorder);
    feed.Write(ControlRegister, 0x08, 5000);  // E rises at file time 1000
    // The second step lands at the same mark, 1000, as the first. This keeps the file's times from
    // going backwards, which ReadVcd would reject.
    feed.Write(ControlRegister, 0x09, 4000);  // a second earlier: it cannot be placed before
    const std::vector<VcdChange> changes = ReadVcd(Vcd(recorder));  // throws on a time going back
    std::vector<VcdChange> enable;
    std::copy_if(changes.begin(), changes.end(), std::back_inserter(enable),
                 [](const VcdChange& c) { return c.signal == "E"; });
    EXPECT_EQ(enable, (std::vector<VcdChange>{{0, "E", 0}, {1000, "E", 1}, {1000, "E", 0}}));
}

TEST(BusRecorder, StopsAtItsLimitSaysSoAndClearStartsAfresh) {
    // A limit of three steps. Of the five writes below, only the first three are kept.
    BusRecorder recorder(3);
    RegisterFeed feed(recorder);
    for (std::int64_t i = 0; i < 5; ++i) {
        feed.Write(DataRegister, static_cast<std::uint16_t>(i + 1), i * 1000);
    }
    EXPECT_EQ(recorder.StepCount(), 3u);
    EXPECT_TRUE(recorder.Overflowed());
    EXPECT_NE(Vcd(recorder).find("Recording stopped after 3 writes"), std::string::npos);

    recorder.Clear();
    EXPECT_FALSE(recorder.Overflowed());
    // The levels carried over include byte 5 from the last write past the limit. 5 is binary 101,
    // so D0 is 1, D1 is 0 and D2 is 1, as checked below.
    feed.Write(ControlRegister, 0x00, 10'000);
    EXPECT_EQ(recorder.StepCount(), 1u);
    // The data lines hold the last byte written, including those past the limit.
    const std::vector<VcdChange> changes = ReadVcd(Vcd(recorder));
    for (const VcdChange& level : {VcdChange{0, "D0", 1}, VcdChange{0, "D1", 0}, VcdChange{0, "D2", 1}}) {
        EXPECT_NE(std::find(changes.begin(), changes.end(), level), changes.end()) << level;
    }
}

TEST(BusRecorder, DefaultLimitIs64MiB) {
    // The step limit is set by memory, so a change in the size of RecordedStep changes this
    // product.
    EXPECT_EQ(BusRecorder::MaxSteps * sizeof(RecordedStep), 64u * 1024 * 1024);
}

// Each case in a folder of its own: CTest runs the cases side by side.
class SavedVcd : public ::testing::Test {
  protected:
    // Each test gets its own directory, so cases running side by side never share trace.vcd.
    ScratchDirectory scratch;
    const std::filesystem::path directory = scratch.Root();
};

TEST_F(SavedVcd, SaveWritesTheSameTextAndFailsWithAClearMessage) {
    BusRecorder recorder;
    RegisterFeed feed(recorder);
    RecordKnownSequence(feed);
    const std::filesystem::path path = directory / "trace.vcd";
    recorder.SaveVcd(path.string());
    std::ifstream in(path);
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_EQ(saved.str(), Vcd(recorder));

    const std::string missing = (directory / "no such folder" / "trace.vcd").string();
    try {
        recorder.SaveVcd(missing);
        FAIL() << "saving into a missing folder must throw";
    } catch (const std::runtime_error& error) {
        // The message must name the path and carry the system's error text for a missing folder.
        EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("No such file or directory"), std::string::npos)
            << error.what();
    }
}

TEST_F(SavedVcd, AFullDiskLeavesNoTruncatedTraceAndTheEarlierOneStands) {
    BusRecorder recorder;
    RegisterFeed feed(recorder);
    RecordKnownSequence(feed);
    const std::filesystem::path path = directory / "trace.vcd";
    recorder.SaveVcd(path.string());
    const std::string earlier = Vcd(recorder);
    // Twenty thousand more steps make the new dump far larger than the earlier one, well past the
    // limit set below.
    for (std::int64_t i = 0; i < 20'000; ++i) {
        feed.Write(DataRegister, static_cast<std::uint16_t>(i & 0xFF), 2'000'000 + i * 1000);
    }
    std::string message;
    {
        // The limit is scoped so it is lifted before the file is read back. If SaveVcd does not
        // throw, message stays empty and both checks below fail.
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.Active());
        try {
            recorder.SaveVcd(path.string());
        } catch (const std::runtime_error& error) {
            message = error.what();
        }
    }
    EXPECT_NE(message.find(path.string()), std::string::npos) << message;
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    std::ifstream in(path);
    std::stringstream saved;
    saved << in.rdbuf();
    // Uses == rather than EXPECT_EQ so that a failure does not print two large traces.
    EXPECT_TRUE(saved.str() == earlier) << "the earlier trace was replaced by a part of the new one";
    // The directory must hold only trace.vcd, so any partial file the failed save wrote has been
    // removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), {}), 1)
        << "a temporary file was left behind";
}

}  // namespace
}  // namespace lcd::testing
