// SPDX-License-Identifier: GPL-3.0-or-later
// The Arduino bridge's row of the transports' table: which serial device it opens, at which rate, and what
// it says when no board there will do.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string>

#include "BridgeFrames.h"
#include "FakeKernel.h"
#include "ScriptedBoard.h"
#include "port/BridgeTransport.h"
#include "port/TDLPortIO.h"

namespace lcd::testing {
namespace {

// What is on a serial device, at each rate it is opened at.
enum class OnDevice { Bridge, Silent, Chatter, BridgeOfVersion2, Refused, Busy };

// Each opening of a device makes a new scripted board. A Bridge answers every write with a
// greeting, Chatter and BridgeOfVersion2 queue their reply up front, and Refused and Busy throw
// the LinkError, with errno, that a failed open carries.
std::unique_ptr<ByteLink> Link(OnDevice what, const std::string& device) {
    auto board = std::make_unique<ScriptedBoard>();
    switch (what) {
        case OnDevice::Bridge:
            board->onWrite = [raw = board.get()](const Bytes&) { raw->Answer(frames::Greeting); };
            break;
        case OnDevice::Silent:
            break;
        case OnDevice::Chatter:
            board->Answer({'R', 'e', 'a', 'd', 'y', '\r', '\n'});
            break;
        case OnDevice::BridgeOfVersion2:
            board->Answer(frames::GreetingVersion2);
            break;
        case OnDevice::Refused:
            throw LinkError(device + ": cannot open it: Permission denied", EACCES);
        case OnDevice::Busy:
            throw LinkError(device + ": it is no serial device: Device or resource busy", EBUSY);
    }
    return board;
}

// A kernel whose serial devices hold what the test says, at 1,000,000 baud and at 500,000.
class SerialKernel : public FakeKernel {
  public:
    // The parallel-port driver is absent and ioperm fails, so those routes fail and a serial board
    // is the only thing that can open.
    SerialKernel() {
        parportDriverLoaded = false;
        iopermResult = -EPERM;
        // A request at BRIDGE_BAUD gets the fast entry, and any other rate gets the slow one.
        // devices.at throws for a device that was never added.
        openSerial = [this](const std::string& device, long baud) {
            const auto& rates = devices.at(device);
            return Link(baud == BRIDGE_BAUD ? rates.first : rates.second, device);
        };
    }
    // Records what the device holds at each rate and also lists it among the serial devices the
    // kernel reports.
    void Add(const std::string& device, OnDevice fast, OnDevice slow) {
        devices[device] = {fast, slow};
        serialDevices.push_back(device);
    }
    std::map<std::string, std::pair<OnDevice, OnDevice>> devices;
};

// LCD_BRIDGE_HEX is a string-literal macro, so it joins the surrounding literals at compile time.
std::string Flash(const std::string& device) {
    return "flash it with avrdude -c arduino -p atmega328p -P " + device +
           " -b 115200 -D -U flash:w:" LCD_BRIDGE_HEX ":i (-b 57600 for a Nano with the old bootloader)";
}

// An empty device asks the bridge to search every serial device, and a named one restricts it to
// that device.
PortRequest Bridge(std::string device = {}) {
    return PortRequest{&BridgeRow, std::move(device)};
}

// reason is the text expected between "Arduino bridge: " and the closing period.
struct RefusalCase {
    const char* name;
    OnDevice fast;
    OnDevice slow;
    std::string reason;
};

class BridgeRefusal : public ::testing::TestWithParam<RefusalCase> {};

// The same outcome is used at both rates, so each reason holds no matter which rate is tried.
TEST_P(BridgeRefusal, SaysWhyAndWhatToDo) {
    SerialKernel kernel;
    kernel.Add("/dev/ttyACM0", GetParam().fast, GetParam().slow);
    TDLPortIO port(kernel);
    port.OpenDriver(Bridge());
    EXPECT_FALSE(port.ActiveHW());
    EXPECT_EQ(port.FailureReasons(), std::vector<std::string>{"Arduino bridge: " + GetParam().reason + "."});
}

INSTANTIATE_TEST_SUITE_P(
    Devices, BridgeRefusal,
    ::testing::Values(
        RefusalCase{
            "NotInTheDialoutGroup", OnDevice::Refused, OnDevice::Refused,
            "/dev/ttyACM0: permission denied: join the dialout group (sudo usermod -aG dialout $USER, "
            "then log in again)"},
        RefusalCase{"HeldByAnotherProgram", OnDevice::Busy, OnDevice::Busy,
                    "/dev/ttyACM0 is in use by another program (a serial monitor?)"},
        RefusalCase{
            "NothingAnswers", OnDevice::Silent, OnDevice::Silent,
            "nothing on /dev/ttyACM0 answers (a board without the ks0108 bridge?): " + Flash("/dev/ttyACM0")},
        RefusalCase{"ABoardWithoutTheFirmware", OnDevice::Chatter, OnDevice::Chatter,
                    "the board on /dev/ttyACM0 answers but runs no ks0108 bridge: " + Flash("/dev/ttyACM0")},
        RefusalCase{"AnotherProtocolVersion", OnDevice::BridgeOfVersion2, OnDevice::BridgeOfVersion2,
                    "the board on /dev/ttyACM0 runs ks0108 bridge firmware of protocol version 2, this tool "
                    "speaks version 1: " +
                        Flash("/dev/ttyACM0")}),
    [](const auto& row) { return std::string(row.param.name); });

// With no device added, the kernel reports no serial devices, so no opening is attempted at all.
TEST(BridgeOpening, SaysWhenNoSerialDeviceIsThere) {
    SerialKernel kernel;
    TDLPortIO port(kernel);
    port.OpenDriver(Bridge());
    EXPECT_EQ(
        port.FailureReasons(),
        std::vector<std::string>{
            "Arduino bridge: no USB serial device (/dev/ttyACM*, /dev/ttyUSB*): is the board plugged in?"});
    EXPECT_EQ(
        BridgeRow.advice(),
        "plug in an Arduino Uno or Nano with the ks0108 bridge firmware (see the README's \"The Arduino "
        "bridge\") and join the dialout group (sudo usermod -aG dialout $USER, then log in again)");
}

// The silent /dev/ttyACM0 is skipped and the greeting on /dev/ttyUSB0 picks that board. The bridge
// paces steps, and an empty CannotRead means reads are possible.
TEST(BridgeOpening, FindsTheOneBoardByItsGreetingAndSaysWhichItIs) {
    SerialKernel kernel;
    kernel.Add("/dev/ttyACM0", OnDevice::Silent, OnDevice::Silent);
    kernel.Add("/dev/ttyUSB0", OnDevice::Bridge, OnDevice::Bridge);
    TDLPortIO port(kernel);
    port.OpenDriver(Bridge());
    ASSERT_TRUE(port.ActiveHW()) << ::testing::PrintToString(port.FailureReasons());
    EXPECT_EQ(port.OpenedThrough(), "Arduino bridge on /dev/ttyUSB0, firmware 1");
    EXPECT_FALSE(port.Opened()->Expected());
    EXPECT_TRUE(port.PacesSteps());
    EXPECT_EQ(port.CannotRead(), "");
}

// A device that answers the fast rate with text that is no greeting is opened again at the slow
// rate, in that order.
TEST(BridgeOpening, TalksToTheSlowFirmwareAtItsRateWhenTheFastOneIsNoBridge) {
    SerialKernel kernel;
    kernel.Add("/dev/ttyUSB0", OnDevice::Chatter, OnDevice::Bridge);
    TDLPortIO port(kernel);
    port.OpenDriver(Bridge());
    ASSERT_TRUE(port.ActiveHW());
    EXPECT_EQ(kernel.log,
              (std::vector<std::string>{"serial /dev/ttyUSB0 1000000", "serial /dev/ttyUSB0 500000"}));
}

// Silence at the fast rate ends the attempt on that device, even though the slow rate would have
// found a bridge.
TEST(BridgeOpening, ASilentDeviceIsNotAskedAgainAtTheSlowRate) {
    SerialKernel kernel;
    kernel.Add("/dev/ttyACM0", OnDevice::Silent, OnDevice::Bridge);
    TDLPortIO port(kernel);
    port.OpenDriver(Bridge());
    EXPECT_FALSE(port.ActiveHW());
    EXPECT_EQ(kernel.log, (std::vector<std::string>{"serial /dev/ttyACM0 1000000"}));
}

// When two bridges answer, the opening is refused with both devices named, yet PortToName still
// names the first one.
TEST(BridgeOpening, OfTwoBoardsAsksWhichOneToDrive) {
    SerialKernel kernel;
    kernel.Add("/dev/ttyACM0", OnDevice::Bridge, OnDevice::Bridge);
    kernel.Add("/dev/ttyACM1", OnDevice::Bridge, OnDevice::Bridge);
    TDLPortIO port(kernel);
    port.OpenDriver(Bridge());
    EXPECT_FALSE(port.ActiveHW());
    EXPECT_EQ(port.FailureReasons(),
              std::vector<std::string>{
                  "Arduino bridge: boards with the ks0108 bridge answer on /dev/ttyACM0 and /dev/ttyACM1."});
    EXPECT_EQ(port.PortToName(), "bridge:/dev/ttyACM0");
}

// Naming a device skips the search: only /dev/ttyACM1 is opened, once, at the fast rate.
TEST(BridgeOpening, ANamedDeviceIsTheOnlyOneOpened) {
    SerialKernel kernel;
    kernel.Add("/dev/ttyACM0", OnDevice::Bridge, OnDevice::Bridge);
    kernel.Add("/dev/ttyACM1", OnDevice::Bridge, OnDevice::Bridge);
    TDLPortIO port(kernel);
    port.OpenDriver(Bridge("/dev/ttyACM1"));
    ASSERT_TRUE(port.ActiveHW());
    EXPECT_EQ(port.OpenedThrough(), "Arduino bridge on /dev/ttyACM1, firmware 1");
    EXPECT_EQ(kernel.log, (std::vector<std::string>{"serial /dev/ttyACM1 1000000"}));
}

// OpenDriver without a request tries direct I/O before the bridge, as the first log entry shows.
TEST(BridgeOpening, AutoTriesTheBridgeAfterTheParallelPort) {
    SerialKernel kernel;
    kernel.Add("/dev/ttyACM0", OnDevice::Bridge, OnDevice::Bridge);
    TDLPortIO port(kernel);
    port.OpenDriver();
    ASSERT_TRUE(port.ActiveHW());
    EXPECT_EQ(port.OpenedThrough(), "Arduino bridge on /dev/ttyACM0, firmware 1");
    EXPECT_EQ(kernel.log.front(), "ioperm 888 4 on") << "direct I/O was tried first";
}

// Each display pin maps to the Arduino pin the bridge firmware drives. RST has no mapping, so
// WiredTo returns an empty string for it.
TEST(BridgeOpening, NamesTheArduinoPinsOfTheLibrariesWiring) {
    SerialKernel kernel;
    kernel.Add("/dev/ttyACM0", OnDevice::Bridge, OnDevice::Bridge);
    TDLPortIO port(kernel);
    port.OpenDriver(Bridge());
    ASSERT_TRUE(port.ActiveHW());
    const std::map<std::string, std::string> expected{
        {"DB0", "Arduino pin 8"},  {"DB3", "Arduino pin 11"}, {"DB4", "Arduino pin 4"},
        {"DB7", "Arduino pin 7"},  {"CS1", "Arduino pin A0"}, {"CS2", "Arduino pin A1"},
        {"R/W", "Arduino pin A2"}, {"D/I", "Arduino pin A3"}, {"E", "Arduino pin A4"},
    };
    for (const auto& [pin, arduino] : expected) {
        EXPECT_EQ(port.Opened()->WiredTo(pin), arduino) << pin;
    }
    EXPECT_EQ(port.Opened()->WiredTo("RST"), "");
}

}  // namespace
}  // namespace lcd::testing
