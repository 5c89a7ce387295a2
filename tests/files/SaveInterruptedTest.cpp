// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "SaveFixture.h"

namespace lcd::testing {
namespace {

// A save of a large trace in a child process that stops mid-write: it writes and flushes a megabyte,
// tells the test so, and then waits for ever (until the test kills it, or the child goes with the test).
class StoppedSave {
  public:
    StoppedSave(const std::string& path, Temporary temporary)
        : child_([&] {
              SaveFileAtomically(
                  path,
                  [&](std::ostream& out) {
                      out << std::string(1 << 20, 't') << std::flush;
                      midWrite_.Write("w");
                      char never = 0;
                      static_cast<void>(::read(neverWritten_.ReadEnd(), &never, 1));
                  },
                  temporary);
          }) {
        // Only the child's end is left, so a child that ends early ends the wait for the signal too.
        midWrite_.CloseWriteEnd();
    }

    // False when the child ended before it was half-way.
    bool ReachedMidWrite() { return midWrite_.AwaitSignal(); }
    int Kill() { return child_.Kill(); }

  private:
    Pipe midWrite_;
    Pipe neverWritten_;
    ChildProcess child_;
};

class SaveInterruptedTest : public ::testing::Test {
  protected:
    ScratchDirectory scratch;
    const fs::path folder = scratch.Root();
};

// The nameless temporary file has no name to leave behind: killed mid-write, a save leaves the folder as
// it found it, whether it was replacing a file or making a new one.
TEST_F(SaveInterruptedTest, AKilledSaveLeavesNothingBehind) {
    scratch.Write("trace.vcd", {'o', 'l', 'd'});
    for (const std::string name : {"trace.vcd", "new.vcd"}) {
        StoppedSave save(scratch.Path(name), Temporary::NamelessWhereSupported);
        ASSERT_TRUE(save.ReachedMidWrite()) << "the save ended before it was half-way";
        EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"trace.vcd"}) << "while saving " << name;
        EXPECT_EQ(save.Kill(), 128 + SIGKILL);
        EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"trace.vcd"}) << "after saving " << name;
        EXPECT_EQ(Read(folder / "trace.vcd"), "old");
    }
}

// Where there can be no nameless file, the named one has a short name of its own beside the target,
// whatever the target's length, and is gone once the save fails.
TEST_F(SaveInterruptedTest, ANamedTemporaryHasAShortNameBesideTheTargetAndGoesWithAFailure) {
    const std::string name = std::string(255, 'n');
    std::vector<std::string> whileWriting;
    std::string heldWhileWriting;
    try {
        SaveFileAtomically(
            scratch.Path(name),
            [&](std::ostream& out) {
                out << "half" << std::flush;
                whileWriting = NamesIn(folder);
                if (whileWriting.size() == 1) {
                    heldWhileWriting = Read(folder / whileWriting[0]);
                }
                throw std::runtime_error("stopped");
            },
            Temporary::Named);
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "stopped");
    }
    ASSERT_EQ(whileWriting.size(), 1u);
    EXPECT_TRUE(whileWriting[0].starts_with(".lcd-save-")) << whileWriting[0];
    EXPECT_LE(whileWriting[0].size(), 40u) << whileWriting[0];
    EXPECT_EQ(heldWhileWriting, "half");
    EXPECT_TRUE(NamesIn(folder).empty());
}

}  // namespace
}  // namespace lcd::testing
