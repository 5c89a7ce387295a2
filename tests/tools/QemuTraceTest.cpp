// SPDX-License-Identifier: GPL-3.0-or-later
#include "replay/QemuTrace.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace lcd {
namespace {

using Writes = std::vector<PortRegisterWrite>;

std::vector<PortRegisterWrite> Read(const std::string& text) {
    std::istringstream in(text);
    return ReadQemuTraceLog(in);
}

TEST(QemuTraceLog, ReadsEachRegisterWriteAndSkipsOtherLines) {
    const std::string log =
        "parallel_ioport_write write [SW] addr 0x02 val 0xcc\n"
        "some other event 1234\n"
        "4711@1700000000.000001:parallel_ioport_write write [HW] addr 0x00 val 0xaa\n"
        "parallel_ioport_write write [SW] addr 0x01 val 0xd9\n"
        "parallel_ioport_write write [SW] addr 0x03 val 0x00\n";
    EXPECT_EQ(Read(log), (Writes{{2, 0xcc}, {0, 0xaa}, {1, 0xd9}, {3, 0x00}}));
}

TEST(QemuTraceLog, NamesTheLineThatIsNoRegisterWrite) {
    const std::string cases[] = {
        "parallel_ioport_write write [SW] addr 0x02\n",            // no value
        "parallel_ioport_write write [SW] addr 0x04 val 0x00\n",   // beyond the four registers
        "parallel_ioport_write write [SW] addr 0x00 val 0x1ff\n",  // more than a byte
        "parallel_ioport_write write [SW] addr 0x00 val 0xzz\n",
    };
    for (const std::string& line : cases) {
        try {
            Read("parallel_ioport_write write [SW] addr 0x02 val 0x0c\n" + line);
            ADD_FAILURE() << "accepted " << line;
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("line 2"), std::string::npos) << error.what();
        }
    }
}

TEST(QemuTraceRuns, SplitsAtMarkersWithTheLevelsAsTheyStoodThere) {
    // The driver's probe (including its EPP-timeout status writes 0xd9, 0xd8), then two marked runs; the
    // second is a direct I/O run whose 16-bit writes put 0x00 at offsets 1 and 3.
    const Writes log{{2, 0xcc}, {0, 0xaa}, {1, 0xd9}, {1, 0xd8},
                     {0, 0x04}, {2, 0x0c}, {1, 0x5a}, {1, 0x81},  // run 1
                     {2, 0x0b}, {0, 0x3f}, {1, 0x5a},             // a lone lead is no marker
                     {1, 0x5a}, {1, 0x82},                        // run 2
                     {0, 0x40}, {1, 0x00}, {2, 0x0d}, {3, 0x00}};
    const std::vector<TraceRun> runs = SplitRuns(log);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].number, 1);
    EXPECT_EQ(runs[0].dataAtStart, 0x04);
    EXPECT_EQ(runs[0].controlAtStart, 0x0c);
    EXPECT_EQ(runs[0].writes, (Writes{{2, 0x0b}, {0, 0x3f}}));
    EXPECT_EQ(runs[0].wordHighByteWrites, 0u);
    EXPECT_EQ(runs[1].number, 2);
    EXPECT_EQ(runs[1].dataAtStart, 0x3f);
    EXPECT_EQ(runs[1].controlAtStart, 0x0b);
    EXPECT_EQ(runs[1].writes, (Writes{{0, 0x40}, {2, 0x0d}}));
    EXPECT_EQ(runs[1].wordHighByteWrites, 1u);
}

TEST(QemuTraceRuns, RefusesRunsOutOfOrderOrFromUnknownLevels) {
    const Writes cases[] = {
        {{0, 0x00}, {2, 0x0c}, {1, 0x5a}, {1, 0x82}},                        // run 2 first
        {{0, 0x00}, {2, 0x0c}, {1, 0x5a}, {1, 0x81}, {1, 0x5a}, {1, 0x81}},  // run 1 twice
        {{0, 0x00}, {1, 0x5a}, {1, 0x81}},                                   // control never written
    };
    for (const Writes& log : cases) {
        EXPECT_THROW(SplitRuns(log), std::runtime_error);
    }
}

}  // namespace
}  // namespace lcd
