// SPDX-License-Identifier: GPL-3.0-or-later
#include "PortSystemCalls.h"

#include "port/SerialLink.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
// Set only for x86 targets, where sys/io.h supplies ioperm and outw. Elsewhere Ioperm returns
// -ENOSYS and Outw does nothing.
#define LCD_HAS_PORT_IO 1
#endif

namespace lcd {
namespace {

class LinuxCalls final : public PortSystemCalls {
  public:
    std::optional<std::vector<std::string>> ParportNames() override {
        std::error_code error;
        // A missing directory means no parallel-port driver, hence nullopt. Entries not starting
        // with "parport" are skipped, and the order is the directory's, which ListParports sorts.
        std::filesystem::directory_iterator entries("/proc/sys/dev/parport", error);
        if (error) {
            return std::nullopt;
        }
        std::vector<std::string> names;
        for (const auto& entry : entries) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("parport")) {
                names.push_back(name);
            }
        }
        return names;
    }

    std::optional<std::string> ReadTextFile(const std::string& path) override {
        std::ifstream file(path);
        if (!file) {
            return std::nullopt;
        }
        std::ostringstream text;
        // Reads the whole file, however many lines it has.
        text << file.rdbuf();
        return text.str();
    }

    int Open(const std::string& path) override {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        // Failures return -errno, so every valid descriptor, zero included, stays non-negative.
        return fd >= 0 ? fd : -errno;
    }

    int Ioctl(int fd, unsigned long request, void* argument) override {
        return ::ioctl(fd, request, argument) == 0 ? 0 : -errno;
    }

    void Close(int fd) override { ::close(fd); }

    int Ioperm(unsigned long from, unsigned long count, bool enable) override {
#ifdef LCD_HAS_PORT_IO
        // ioperm's failure comes back as -errno, which OpenDirectIo negates to choose its message.
        return ::ioperm(from, count, enable ? 1 : 0) == 0 ? 0 : -errno;
#else
        (void)from;
        (void)count;
        (void)enable;
        return -ENOSYS;
#endif
    }

    void Outw(std::uint16_t value, std::uint16_t address) override {
#ifdef LCD_HAS_PORT_IO
        ::outw(value, address);
#else
        (void)value;
        (void)address;
#endif
    }

    std::vector<std::string> SerialDevices() override {
        std::vector<std::string> devices;
        std::error_code error;
        // An unreadable /dev ends the loop with no error and an empty list.
        for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("ttyACM") || name.starts_with("ttyUSB")) {
                devices.push_back(entry.path().string());
            }
        }
        // Sorting the full paths puts /dev/ttyACM* before /dev/ttyUSB*.
        std::sort(devices.begin(), devices.end());
        return devices;
    }

    std::unique_ptr<ByteLink> OpenSerial(const std::string& device, long baud) override {
        // SerialLink's constructor opens and configures the device, throwing LinkError on failure.
        return std::make_unique<SerialLink>(device, baud);
    }
};

}  // namespace

PortSystemCalls& LinuxPortSystemCalls() {
    // A function-local static: one instance for the whole program, built on the first call.
    static LinuxCalls calls;
    return calls;
}

}  // namespace lcd
