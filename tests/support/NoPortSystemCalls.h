#pragma once

#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "display/PortSystemCalls.h"

namespace lcd::testing {

// A machine with no parallel port and no right to direct I/O, so no window test can reach real hardware.
class NoPortSystemCalls : public PortSystemCalls {
  public:
    std::optional<std::vector<std::string>> ParportNames() override { return std::nullopt; }
    std::optional<std::string> ReadTextFile(const std::string&) override { return std::nullopt; }
    int Open(const std::string&) override { return -ENOENT; }
    int Ioctl(int, unsigned long, void*) override { return -ENOTTY; }
    void Close(int) override {}
    int Ioperm(unsigned long, unsigned long, bool) override { return -EPERM; }
    void Outw(std::uint16_t, std::uint16_t) override {}
};

// A machine whose kernel knows the given parallel ports (name and base-addr text), each of which opens
// and takes every write; it keeps the devices opened and counts the register writes that reach them.
class KnownParportsSystemCalls : public NoPortSystemCalls {
  public:
    explicit KnownParportsSystemCalls(std::map<std::string, std::string> bases) : bases_(std::move(bases)) {}
    std::optional<std::vector<std::string>> ParportNames() override {
        std::vector<std::string> names;
        for (const auto& entry : bases_) {
            names.push_back(entry.first);
        }
        return names;
    }
    std::optional<std::string> ReadTextFile(const std::string& path) override {
        for (const auto& [name, text] : bases_) {
            if (path == "/proc/sys/dev/parport/" + name + "/base-addr") {
                return text;
            }
        }
        return std::nullopt;
    }
    int Open(const std::string& path) override {
        if (!path.starts_with("/dev/") || !bases_.contains(path.substr(5))) {
            return -ENOENT;
        }
        opened.push_back(path);
        return 7;
    }
    int Ioctl(int, unsigned long request, void*) override {
        registerWrites += request == PPWDATA || request == PPWCONTROL ? 1 : 0;
        return 0;
    }
    std::vector<std::string> opened;
    int registerWrites = 0;

  private:
    std::map<std::string, std::string> bases_;
};

// A machine whose kernel offers the parallel port at 0x378 as /dev/parport0.
class Parport0SystemCalls : public KnownParportsSystemCalls {
  public:
    Parport0SystemCalls()
        : KnownParportsSystemCalls(std::map<std::string, std::string>{{"parport0", "888\t1912\n"}}) {}
};

}  // namespace lcd::testing
