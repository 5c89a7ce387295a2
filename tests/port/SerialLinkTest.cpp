// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/SerialLink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "ScratchDirectory.h"

namespace lcd::testing {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// A pseudo-terminal: its far end stands for the board, its near end (a path) for the serial device.
class PseudoTerminal {
  public:
    // The master must be granted and unlocked before its slave path can be opened, so any of the
    // three calls failing throws and the test errors out instead of running on a bad descriptor.
    PseudoTerminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY)) {
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        // The slave's path is what SerialLink opens as if it were the serial device.
        device_ = ::ptsname(master_);
    }
    ~PseudoTerminal() { Close(); }
    const std::string& Device() const { return device_; }
    int Board() const { return master_; }
    // Setting master_ to -1 keeps the destructor from closing the descriptor a second time after a
    // test has already hung up the board.
    void Close() {
        if (master_ >= 0) {
            ::close(master_);
            master_ = -1;
        }
    }
    // A read may return fewer bytes than asked, so this loops; it gives back what arrived before a
    // read returned 0 or failed, and a short vector makes the caller's comparison fail.
    Bytes ReadFromHost(std::size_t count) {
        Bytes bytes(count);
        std::size_t got = 0;
        while (got < count) {
            const ssize_t n = ::read(master_, bytes.data() + got, count - got);
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    }

  private:
    int master_;
    std::string device_;
};

// Every byte value a frame may hold, control characters among them.
const Bytes EveryKindOfByte{0x00, 0x03, 0x04, 0x0A, 0x0D, 0x11, 0x13, 0x1A, 0x7F, 0x80, 0xFF};

// The termios settings read through the board's end are the ones SerialLink set on the device end,
// so these checks see the link's own configuration.
TEST(SerialLink, SetsTheDeviceToTheProtocolsRateRawAndWithoutFlowControl) {
    PseudoTerminal pty;
    SerialLink link(pty.Device());
    termios settings{};
    ASSERT_EQ(::tcgetattr(pty.Board(), &settings), 0);
    EXPECT_EQ(::cfgetospeed(&settings), B1000000);
    EXPECT_EQ(::cfgetispeed(&settings), B1000000);
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF | ICRNL | INLCR | ISTRIP), 0u);
    EXPECT_EQ(settings.c_oflag & OPOST, 0u);
    // Masking these four fields must leave exactly CS8: 8 data bits, no parity, one stop bit, no
    // RTS/CTS flow control.
    EXPECT_EQ(settings.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), static_cast<tcflag_t>(CS8));
}

TEST(SerialLink, TakesTheSlowerRateTheOtherFirmwareSpeaks) {
    PseudoTerminal pty;
    // With BRIDGE_SLOW_BAUD as the second argument, the test expects B500000 instead of the
    // default B1000000.
    SerialLink link(pty.Device(), BRIDGE_SLOW_BAUD);
    termios settings{};
    ASSERT_EQ(::tcgetattr(pty.Board(), &settings), 0);
    EXPECT_EQ(::cfgetospeed(&settings), B500000);
}

TEST(SerialLink, PassesEveryByteUnchangedBothWays) {
    PseudoTerminal pty;
    SerialLink link(pty.Device());
    // The bytes include XON, XOFF, CR, LF, Ctrl-C, Ctrl-D and Ctrl-Z, which would be swallowed or
    // changed if any of the input, output or local flags checked above were left set.
    link.Write(EveryKindOfByte, 1000ms);
    EXPECT_EQ(pty.ReadFromHost(EveryKindOfByte.size()), EveryKindOfByte);

    ASSERT_EQ(::write(pty.Board(), EveryKindOfByte.data(), EveryKindOfByte.size()),
              static_cast<ssize_t>(EveryKindOfByte.size()));
    Bytes received;
    std::array<std::uint8_t, 64> buffer{};
    // Read may hand over only part of what was written, so this gathers bytes until all have come;
    // a return of 0 means a full second passed with nothing arriving.
    while (received.size() < EveryKindOfByte.size()) {
        const std::size_t count = link.Read(buffer, 1000ms);
        ASSERT_GT(count, 0u) << "the bytes written did not arrive";
        received.insert(received.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
    }
    EXPECT_EQ(received, EveryKindOfByte);
}

TEST(SerialLink, AReadWithNothingComingReturnsNothingOnceItsWaitIsOver) {
    PseudoTerminal pty;
    SerialLink link(pty.Device());
    std::array<std::uint8_t, 16> buffer{};
    // With nothing written by the board, Read returns 0 after its 20 ms wait rather than throwing.
    EXPECT_EQ(link.Read(buffer, 20ms), 0u);
}

TEST(SerialLink, AWriteTheBoardDoesNotTakeFailsOnceItsWaitIsOver) {
    PseudoTerminal pty;
    SerialLink link(pty.Device());
    // Far more than a pseudo-terminal holds, and nobody reads it.
    const Bytes flood(1 << 20, 0x55);
    // Once the pseudo-terminal's buffer is full, Write must give up with a LinkError when its 50
    // ms wait runs out, not block forever.
    try {
        link.Write(flood, 50ms);
        FAIL() << "the write should have given up";
    } catch (const LinkError& error) {
        EXPECT_EQ(std::string(error.what()), pty.Device() + ": the board takes no more bytes");
    }
}

TEST(SerialLink, SaysTheDeviceWentAwayWhenItsOtherEndCloses) {
    PseudoTerminal pty;
    SerialLink link(pty.Device());
    // Closing the board's end hangs up the device, so Read throws instead of returning 0 as it
    // would on a timeout, and Write fails the same way.
    pty.Close();
    std::array<std::uint8_t, 16> buffer{};
    try {
        link.Read(buffer, 1000ms);
        FAIL() << "the read should have failed";
    } catch (const LinkError& error) {
        EXPECT_EQ(std::string(error.what()), pty.Device() + ": the device went away (unplugged?)");
    }
    EXPECT_THROW(link.Write(EveryKindOfByte, 1000ms), LinkError);
}

TEST(SerialLink, SaysWhyADeviceCannotBeOpened) {
    ScratchDirectory scratch;
    // The scratch file is never created, so opening it fails with ENOENT, whose system text ends
    // the message.
    const std::string missing = scratch.Path("ttyACM9");
    try {
        SerialLink link(missing);
        FAIL() << "a missing device opened";
    } catch (const LinkError& error) {
        EXPECT_EQ(std::string(error.what()), missing + ": cannot open it: No such file or directory");
    }
    // A regular file opens but is no terminal; only the message's prefix is checked, since the
    // reason after it is not pinned down.
    const std::string plain = scratch.Write("plain", {0x00});
    try {
        SerialLink link(plain);
        FAIL() << "a plain file opened";
    } catch (const LinkError& error) {
        EXPECT_EQ(std::string(error.what()).rfind(plain + ": it is no serial device: ", 0), 0u)
            << error.what();
    }
    PseudoTerminal pty;
    try {
        // 123456 matches no termios speed constant, so the constructor refuses it.
        SerialLink link(pty.Device(), 123456);
        FAIL() << "an odd rate was taken";
    } catch (const LinkError& error) {
        EXPECT_EQ(std::string(error.what()), pty.Device() + ": 123456 baud is not a rate this link offers");
    }
}

}  // namespace
}  // namespace lcd::testing
