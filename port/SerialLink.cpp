// SPDX-License-Identifier: GPL-3.0-or-later
#include "SerialLink.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lcd {
namespace {

// Only these three rates map; B0, the hang-up speed, marks any other rate as unsupported.
speed_t SpeedFor(long baud) {
    switch (baud) {
        case 1000000:
            return B1000000;
        case 500000:
            return B500000;
        case 115200:
            return B115200;
        default:
            return B0;
    }
}

std::string Why(const std::string& device, const std::string& what, int error) {
    // Gives, for example, "/dev/ttyACM0: cannot open it: " followed by the system's text for
    // errno.
    return device + ": " + what + ": " + std::strerror(error);
}

// A deadline counted on the steady clock, so that a wait split by EINTR or partial writes still ends
// in time.
class Deadline {
  public:
    explicit Deadline(std::chrono::milliseconds wait) : end_(std::chrono::steady_clock::now() + wait) {}
    int MillisecondsLeft() const {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now());
        // Rounded down to whole milliseconds; a passed deadline gives 0, which makes poll return
        // at once.
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }

  private:
    std::chrono::steady_clock::time_point end_;
};

}  // namespace

SerialLink::SerialLink(const std::string& device, long baud) : device_(device) {
    const speed_t speed = SpeedFor(baud);
    if (speed == B0) {
        throw LinkError(device + ": " + std::to_string(baud) + " baud is not a rate this link offers");
    }
    // O_NONBLOCK keeps open from waiting on modem lines and keeps read and write from blocking, so
    // all waiting is done by poll against the deadline. O_NOCTTY keeps the device from becoming
    // the controlling terminal.
    fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        throw LinkError(Why(device, "cannot open it", error), error);
    }
    termios settings{};
    // TIOCEXCL makes later opens of the device fail while it is held, except by a privileged
    // process. A failure of either call means the device is no terminal.
    if (::ioctl(fd_, TIOCEXCL) != 0 || ::tcgetattr(fd_, &settings) != 0) {
        const int error = errno;
        ::close(fd_);
        throw LinkError(Why(device, "it is no serial device", error), error);
    }
    ::cfmakeraw(&settings);
    // Raw bytes, receiver on, modem-status lines ignored; no hardware flow control, one stop bit,
    // no parity. VMIN and VTIME of 0 let a read return at once.
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSTOPB | PARENB);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (::cfsetispeed(&settings, speed) != 0 || ::cfsetospeed(&settings, speed) != 0 ||
        ::tcsetattr(fd_, TCSANOW, &settings) != 0) {
        const int error = errno;
        ::close(fd_);
        // This LinkError carries no errno, so its Errno() is 0.
        throw LinkError(Why(device, "it does not take " + std::to_string(baud) + " baud", error));
    }
    // USB serial chips that hold received bytes back for a while (an FTDI's 16 ms) pass them on at once;
    // a device without the setting (a pseudo-terminal) is fine as it is.
    serial_struct serial{};
    if (::ioctl(fd_, TIOCGSERIAL, &serial) == 0) {
        serial.flags = static_cast<int>(static_cast<unsigned>(serial.flags) | ASYNC_LOW_LATENCY);
        ::ioctl(fd_, TIOCSSERIAL, &serial);
    }
    ::tcflush(fd_, TCIOFLUSH);
}

SerialLink::~SerialLink() {
    ::close(fd_);
}

void SerialLink::Write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds wait) {
    const Deadline deadline(wait);
    // An empty span returns at once. Partial writes shrink the span, and the loop writes the rest
    // without waiting while the link takes bytes.
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EINTR) {
            throw LinkError(Why(device_, "the link broke", errno));
        }
        pollfd writable{fd_, POLLOUT, 0};
        const int ready = ::poll(&writable, 1, deadline.MillisecondsLeft());
        // An interrupted poll goes round the loop again with only the time still left.
        if (ready < 0 && errno != EINTR) {
            throw LinkError(Why(device_, "the link broke", errno));
        }
        if (ready == 0) {
            throw LinkError(device_ + ": the board takes no more bytes");
        }
        if ((writable.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            throw LinkError(device_ + ": the device went away (unplugged?)");
        }
    }
}

std::size_t SerialLink::Read(std::span<std::uint8_t> into, std::chrono::milliseconds wait) {
    const Deadline deadline(wait);
    for (;;) {
        pollfd readable{fd_, POLLIN, 0};
        // Each pass polls with only the time left, so EINTR retries still end at the deadline.
        const int ready = ::poll(&readable, 1, deadline.MillisecondsLeft());
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            throw LinkError(Why(device_, "the link broke", errno));
        }
        if (ready == 0) {
            return 0;
        }
        // Ready without POLLIN means a hang-up or an error was reported.
        if ((readable.revents & POLLIN) == 0) {
            throw LinkError(device_ + ": the device went away (unplugged?)");
        }
        const ssize_t count = ::read(fd_, into.data(), into.size());
        // Returns whatever one read delivers, up to into.size(), not necessarily a full buffer.
        if (count > 0) {
            return static_cast<std::size_t>(count);
        }
        // Zero bytes after POLLIN is end of file, the device's hang-up; EAGAIN or EINTR goes back
        // to poll.
        if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
            throw LinkError(device_ + ": the device went away (unplugged?)");
        }
    }
}

}  // namespace lcd
