// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "port/PortSystemCalls.h"

namespace lcd::testing {

// Plays the kernel behind port access, so no test ever reaches real hardware: a parport tree (or no
// parallel-port driver at all), device files that open or refuse, ioperm that works or not, and a log of
// every call that reaches it. The test sets the knobs before the port is opened, and reads the log, the
// devices opened and the count of register writes once the thread that wrote has ended.
class FakeKernel : public PortSystemCalls {
  public:
    // Whether /proc/sys/dev/parport exists; without it no parallel-port device can be opened either.
    bool parportDriverLoaded = true;
    // Each port's name and the text of its base-addr file.
    std::map<std::string, std::string> baseAddresses{{"parport0", "888\t1912\n"}};
    // What opening a device of a known port gives: a descriptor, or -errno.
    int openResult = 3;
    int claimResult = 0;
    int writeResult = 0;
    int iopermResult = 0;

    // The USB serial devices there are, and what opening one gives: a link to a board, or (with none)
    // LinkError as for a device that has gone.
    std::vector<std::string> serialDevices;
    std::function<std::unique_ptr<ByteLink>(const std::string& device, long baud)> openSerial;

    std::vector<std::string> log;
    std::vector<std::string> opened;  // the devices that opened
    int registerWrites = 0;           // data and control writes through a device that the kernel took

    std::optional<std::vector<std::string>> ParportNames() override {
        if (!parportDriverLoaded) {
            return std::nullopt;
        }
        std::vector<std::string> names;
        for (const auto& entry : baseAddresses) {
            names.push_back(entry.first);
        }
        return names;
    }
    std::optional<std::string> ReadTextFile(const std::string& path) override {
        for (const auto& [name, text] : baseAddresses) {
            if (parportDriverLoaded && path == "/proc/sys/dev/parport/" + name + "/base-addr") {
                return text;
            }
        }
        return std::nullopt;
    }
    int Open(const std::string& path) override {
        log.push_back("open " + path);
        const bool known =
            parportDriverLoaded && path.starts_with("/dev/") && baseAddresses.contains(path.substr(5));
        if (!known) {
            return -ENOENT;
        }
        if (openResult >= 0) {
            opened.push_back(path);
        }
        return openResult;
    }
    int Ioctl(int fd, unsigned long request, void* argument) override {
        const auto byte = [argument] { return std::to_string(*static_cast<unsigned char*>(argument)); };
        switch (request) {
            case PPCLAIM:
                log.push_back("claim " + std::to_string(fd));
                return claimResult;
            case PPRELEASE:
                log.push_back("release " + std::to_string(fd));
                return 0;
            case PPSETMODE:
                log.push_back("mode " + std::to_string(*static_cast<int*>(argument)));
                return 0;
            case PPWDATA:
                log.push_back("data " + byte());
                return CountedWrite();
            case PPWCONTROL:
                log.push_back("control " + byte());
                return CountedWrite();
            default:
                log.push_back("unexpected ioctl");
                return -EINVAL;
        }
    }
    void Close(int fd) override { log.push_back("close " + std::to_string(fd)); }
    int Ioperm(unsigned long from, unsigned long count, bool enable) override {
        log.push_back("ioperm " + std::to_string(from) + " " + std::to_string(count) +
                      (enable ? " on" : " off"));
        return iopermResult;
    }
    void Outw(std::uint16_t value, std::uint16_t address) override {
        log.push_back("outw " + std::to_string(value) + " to " + std::to_string(address));
    }
    std::vector<std::string> SerialDevices() override { return serialDevices; }
    std::unique_ptr<ByteLink> OpenSerial(const std::string& device, long baud) override {
        log.push_back("serial " + device + " " + std::to_string(baud));
        if (!openSerial) {
            throw LinkError(device + ": cannot open it: No such file or directory", ENOENT);
        }
        return openSerial(device, baud);
    }

  private:
    int CountedWrite() {
        if (writeResult == 0) {
            ++registerWrites;
        }
        return writeResult;
    }
};

}  // namespace lcd::testing
