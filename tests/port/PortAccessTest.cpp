// SPDX-License-Identifier: GPL-3.0-or-later
#include <linux/parport.h>

#include <cerrno>
#include <map>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BusTransactions.h"
#include "FakeKernel.h"
#include "port/ParallelPort.h"
#include "port/TDLPortIO.h"

namespace lcd::testing {
namespace {

using ::testing::HasSubstr;

class PortAccessTest : public ::testing::Test {
  protected:
    // The step that makes this register write, as the bus makes it from the idle levels on: the port
    // must write exactly that register with exactly that value.
    void Write(TDLPortIO& port, const PortWrite& write) {
        // The starting value of set is just a placeholder; registers_.Write reports which line
        // group the register write touches.
        LineGroup set = LineGroup::Data;
        // registers_ keeps the levels of every earlier write, so the order of Write calls matters:
        // each one changes a single register on top of all the earlier ones.
        const PinLevels levels = registers_.Write(write, set);
        // A delay of zero; the call must produce exactly the one register write asked for.
        port.PinsSet(levels, set, 0);
    }

    FakeKernel calls;

  private:
    // Starts from the idle levels and lasts for the whole fixture, so it stays in step with the
    // port's registers.
    RegisterLevels registers_;
};

TEST_F(PortAccessTest, ParportDeviceAt0x378IsClaimedInCompatibilityModeAndGetsLowBytes) {
    // 888 = 0x378 is parport1's first address, so parport1 is picked even though parport0 comes
    // first.
    calls.baseAddresses = {{"parport0", "956 1980\n"}, {"parport1", "888\t1912\n"}};
    {
        TDLPortIO port(calls);
        port.OpenDriver();
        ASSERT_TRUE(port.ActiveHW());
        EXPECT_EQ(port.OpenedThrough(), "port at 0x378 through /dev/parport1");
        EXPECT_TRUE(port.FailureReasons().empty());
        // The kernel log writes values in decimal: 0xB8 appears as "data 184" and 0x0F as "control
        // 15".
        Write(port, Data(0xB8));
        Write(port, Control(0x0F));
    }
    // Between the claim and the first write, the opening's idle state: no instruction on the data lines,
    // both controllers deselected while E is still high, E low, the left controller selected.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"open /dev/parport1", "claim 3",
                                                   "mode " + std::to_string(IEEE1284_MODE_COMPAT), "data 0",
                                                   "control 10", "control 11", "control 9", "data 184",
                                                   "control 15", "release 3", "close 3"}));
}

TEST_F(PortAccessTest, DirectIoIsTheFallbackAndWritesTheZeroExtendedWord) {
    // With no parport driver, the opening goes straight to ioperm at the default base.
    calls.parportDriverLoaded = false;
    {
        TDLPortIO port(calls);
        port.OpenDriver();
        ASSERT_TRUE(port.ActiveHW());
        EXPECT_EQ(port.OpenedThrough(), "port at 0x378 through direct I/O");
        Write(port, Control(0x09));
        Write(port, Data(0xFF));
    }
    // Four ports from 888 cover both registers; control is at base + 2 = 890. Control 9 appears
    // twice: the idle state ends on it and the Write sends it again.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"ioperm 888 4 on", "outw 0 to 888", "outw 10 to 890",
                                                   "outw 11 to 890", "outw 9 to 890", "outw 9 to 890",
                                                   "outw 255 to 888", "ioperm 888 4 off"}));
}

// Each row sets up the fake kernel for one failure and names the advice that each of the first two
// reasons must contain.
struct FailureCase {
    const char* name;
    bool driverLoaded;
    const char* baseAddress;
    int openResult;
    int claimResult;
    int iopermResult;
    const char* parportAdvice;
    const char* directIoAdvice;
};

class OpenFailureTest : public PortAccessTest, public ::testing::WithParamInterface<FailureCase> {};

// Every method is tried, so each failed open leaves three reasons in order: parport, direct I/O,
// Arduino bridge.
TEST_P(OpenFailureTest, EachAttemptLeavesAReasonAPersonCanActOn) {
    const FailureCase& c = GetParam();
    calls.parportDriverLoaded = c.driverLoaded;
    calls.baseAddresses = {{"parport0", c.baseAddress}};
    calls.openResult = c.openResult;
    calls.claimResult = c.claimResult;
    calls.iopermResult = c.iopermResult;
    TDLPortIO port(calls);
    port.OpenDriver();
    EXPECT_FALSE(port.ActiveHW());
    ASSERT_EQ(port.FailureReasons().size(), 3u);
    EXPECT_THAT(port.FailureReasons()[0], HasSubstr(c.parportAdvice));
    EXPECT_THAT(port.FailureReasons()[1], HasSubstr(c.directIoAdvice));
    EXPECT_THAT(port.FailureReasons()[2], HasSubstr("Arduino bridge: no USB serial device"));
    EXPECT_EQ(port.OpenedThrough(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, OpenFailureTest,
    ::testing::Values(
        FailureCase{"NoDriver", false, "888", 3, 0, -EPERM, "modprobe parport_pc ppdev", "CAP_SYS_RAWIO"},
        FailureCase{"OnlyPortElsewhereRefused", true, "956 1980", -EACCES, 0, 0, "lp group",
                    "no port at 0x378"},
        FailureCase{"NotInLpGroup", true, "888", -EACCES, 0, -EPERM, "lp group", "root or CAP_SYS_RAWIO"},
        FailureCase{"NoPpdev", true, "888", -ENOENT, 0, -ENOSYS, "modprobe ppdev", "x86"},
        FailureCase{"Busy", true, "888", 3, -EBUSY, -ENOSYS, "could not be claimed", "not available"}),
    [](const auto& row) { return std::string(row.param.name); });

// The opening's idle state as the ppdev stub logs it: data 0x00, then control 0x0A, 0x0B, 0x09.
const std::vector<std::string> ParportIdle{"data 0", "control 10", "control 11", "control 9"};

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST_F(PortAccessTest, TheKernelsOnlyPortAtAnotherAddressIsUsedThroughItsDevice) {
    // 53264 = 0xd010; a single port is used wherever it sits.
    calls.baseAddresses = {{"parport0", "53264\t53272\n"}};
    TDLPortIO port(calls);
    port.OpenDriver();
    ASSERT_TRUE(port.ActiveHW());
    EXPECT_EQ(port.OpenedThrough(), "port at 0xd010 through /dev/parport0");
    Write(port, Control(0x0F));
    // No release or close yet: the port is still alive when the log is checked.
    EXPECT_EQ(calls.log,
              Joined({"open /dev/parport0", "claim 3", "mode " + std::to_string(IEEE1284_MODE_COMPAT)},
                     Joined(ParportIdle, {"control 15"})));
}

// With two ports, neither at 0x378, the code cannot choose one, so it opens nothing and never
// touches ioperm.
TEST_F(PortAccessTest, SeveralPortsAndNoneAt0x378OpenNothingAndTryNoDirectIo) {
    calls.baseAddresses = {{"parport0", "53264\t53272\n"}, {"parport1", "53280 53288\n"}};
    TDLPortIO port(calls);
    port.OpenDriver();
    EXPECT_FALSE(port.ActiveHW());
    EXPECT_TRUE(calls.log.empty()) << "neither a device opened nor ioperm called";
    ASSERT_EQ(port.FailureReasons().size(), 3u);
    EXPECT_THAT(
        port.FailureReasons()[0],
        HasSubstr("several parallel ports (parport0 at 0xd010, parport1 at 0xd020) and none at 0x378"));
    EXPECT_THAT(port.FailureReasons()[1], HasSubstr("Direct I/O: not tried"));
    // The name stays a placeholder for a person to fill in with the device.
    EXPECT_EQ(port.PortToName(), "parport:/dev/parportN") << "only a person can say which one";
}

TEST_F(PortAccessTest, ANamedDeviceIsOpenedWhateverSitsAt0x378AndNothingElseIsTried) {
    calls.baseAddresses = {{"parport0", "888\n"}, {"parport1", "53280\n"}};
    {
        TDLPortIO port(calls);
        // A named device is opened even though parport0 sits at 0x378.
        port.OpenDriver(PortRequest{&ParportRow, "/dev/parport1"});
        ASSERT_TRUE(port.ActiveHW());
        EXPECT_EQ(port.OpenedThrough(), "port at 0xd020 through /dev/parport1");
    }
    calls.log.clear();
    calls.openResult = -EACCES;
    TDLPortIO port(calls);
    // The same request with open failing gives one reason and one log entry: no fallback is tried
    // after a named device.
    port.OpenDriver(PortRequest{&ParportRow, "/dev/parport1"});
    EXPECT_FALSE(port.ActiveHW());
    EXPECT_EQ(calls.log, (std::vector<std::string>{"open /dev/parport1"}));
    ASSERT_EQ(port.FailureReasons().size(), 1u);
    EXPECT_THAT(port.FailureReasons()[0], HasSubstr("lp group"));
}

struct ChoiceCase {
    const char* name;
    std::map<std::string, std::string> ports;
    bool choiceNeeded;
};

class ParportChoiceTest : public PortAccessTest, public ::testing::WithParamInterface<ChoiceCase> {};

// A choice is needed only when two or more ports are listed and none of them is at 0x378.
TEST_P(ParportChoiceTest, IsNeededOnlyForSeveralPortsWithNoneAt0x378) {
    calls.baseAddresses = GetParam().ports;
    const auto known = ListParports(calls);
    ASSERT_TRUE(known.has_value());
    EXPECT_EQ(ParportChoiceNeeded(*known), GetParam().choiceNeeded);
}

INSTANTIATE_TEST_SUITE_P(
    Ports, ParportChoiceTest,
    ::testing::Values(ChoiceCase{"None", {}, false},
                      ChoiceCase{"OneElsewhere", {{"parport0", "53264"}}, false},
                      ChoiceCase{"TwoOneAt0x378", {{"parport0", "53264"}, {"parport1", "888 1912"}}, false},
                      ChoiceCase{"TwoElsewhere", {{"parport0", "53264"}, {"parport1", "632"}}, true},
                      ChoiceCase{"TwoUnreadable", {{"parport0", "?"}, {"parport1", ""}}, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(PortAccessTest, DirectIoAtAnotherBaseKeepsTheRegisterOffsets) {
    {
        TDLPortIO port(calls);
        // The base comes from the text "0xd010"; the register offsets from it are the same as at
        // 0x378.
        port.OpenDriver(PortRequest{&DirectRow, "0xd010"});
        ASSERT_TRUE(port.ActiveHW());
        EXPECT_EQ(port.OpenedThrough(), "port at 0xd010 through direct I/O");
        Write(port, Control(0x09));
        Write(port, Data(0xFF));
    }
    // 0xd010 = 53264 takes the data register, 0xd012 = 53266 the control register.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"ioperm 53264 4 on", "outw 0 to 53264", "outw 10 to 53266",
                                                   "outw 11 to 53266", "outw 9 to 53266", "outw 9 to 53266",
                                                   "outw 255 to 53264", "ioperm 53264 4 off"}));
}

TEST_F(PortAccessTest, APortThatRefusesTheOpeningWritesIsNotKeptOpen) {
    // The opening's first write, data 0, fails; the device is released and closed, and direct I/O
    // is tried next and refused.
    calls.writeResult = -EIO;
    calls.iopermResult = -EPERM;
    TDLPortIO port(calls);
    port.OpenDriver();
    EXPECT_FALSE(port.ActiveHW());
    ASSERT_EQ(port.FailureReasons().size(), 3u);
    EXPECT_THAT(port.FailureReasons()[0], HasSubstr("The write to /dev/parport0 failed"));
    EXPECT_EQ(calls.log, (std::vector<std::string>{"open /dev/parport0", "claim 3",
                                                   "mode " + std::to_string(IEEE1284_MODE_COMPAT), "data 0",
                                                   "release 3", "close 3", "ioperm 888 4 on"}));
}

TEST_F(PortAccessTest, AClaimThatFailsClosesTheDevice) {
    calls.claimResult = -EBUSY;
    calls.iopermResult = -EPERM;
    TDLPortIO port(calls);
    port.OpenDriver();
    // The device is closed even though the claim never succeeded.
    EXPECT_THAT(calls.log, ::testing::Contains("close 3"));
}

TEST_F(PortAccessTest, OpeningAgainAfterSuccessChangesNothingAndAfterFailureTriesAgain) {
    // The first open fails at ioperm; the second succeeds and clears the earlier reasons; the
    // third does nothing.
    calls.parportDriverLoaded = false;
    calls.iopermResult = -EPERM;
    TDLPortIO port(calls);
    port.OpenDriver();
    EXPECT_FALSE(port.ActiveHW());
    calls.iopermResult = 0;
    port.OpenDriver();
    EXPECT_TRUE(port.ActiveHW());
    EXPECT_TRUE(port.FailureReasons().empty());
    port.OpenDriver();
    // Two ioperm calls in total: the open after a success makes no new attempt.
    EXPECT_EQ(std::count(calls.log.begin(), calls.log.end(), "ioperm 888 4 on"), 2);
}

TEST_F(PortAccessTest, AWriteTheKernelRefusesRaisesAClearError) {
    TDLPortIO port(calls);
    port.OpenDriver();
    ASSERT_TRUE(port.ActiveHW());
    calls.writeResult = -ENODEV;
    // Data 0x55 differs from the idle 0x00, so this Write reaches the kernel and meets the
    // refusal.
    try {
        Write(port, Data(0x55));
        FAIL() << "the failed write was reported as success";
    } catch (const PortWriteError& error) {
        EXPECT_THAT(error.what(), HasSubstr("/dev/parport0"));
        // The error names the device and StartDriver so the person reading it knows what to act
        // on.
        EXPECT_THAT(error.what(), HasSubstr("StartDriver"));
    }
}

TEST_F(PortAccessTest, StepsGoNowhereWhileNoPortIsOpen) {
    calls.parportDriverLoaded = false;
    calls.iopermResult = -EPERM;
    TDLPortIO port(calls);
    // This Write goes out before any open; the log is cleared at 732, so only the write after the
    // failed open is checked.
    Write(port, Data(0xAA));
    port.OpenDriver();
    ASSERT_FALSE(port.ActiveHW());
    calls.log.clear();
    Write(port, Control(0x08));
    EXPECT_TRUE(calls.log.empty());
}

}  // namespace
}  // namespace lcd::testing
