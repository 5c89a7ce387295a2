// SPDX-License-Identifier: GPL-3.0-or-later
// The kernel's parallel-port device (ppdev): claim a port and write the low byte of each register value
// with PPWDATA / PPWCONTROL. The device reaches its port whatever the port's address, so a PCI card at
// 0xd010 works as well as the on-board port at 0x378. Needs only membership of the lp group.

#include <sys/ioctl.h>

#include <linux/parport.h>
#include <linux/ppdev.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "PortAdvice.h"
#include "PortBackend.h"
#include "PortRegisters.h"
#include "PortSystemCalls.h"

namespace lcd {
namespace {

// 0x378 is the base the automatic choice prefers; several ports with none at it call for a choice.
constexpr long WantedBase = DataRegister;
const std::string DevicePrefix = "/dev/";
const std::string ProcFolder = "/proc/sys/dev/parport/";

std::string ErrorText(int negativeErrno) {
    return std::strerror(-negativeErrno);
}

// The first number of base-addr, or -1 when the text does not start with one.
long FirstNumber(const std::string& text) {
    try {
        std::size_t used = 0;
        const long value = std::stol(text, &used, 10);
        return used > 0 ? value : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

long BaseOf(PortSystemCalls& calls, const std::string& name) {
    // An unreadable base-addr file, such as for a name that is no port, gives -1.
    const auto text = calls.ReadTextFile(ProcFolder + name + "/base-addr");
    return text ? FirstNumber(*text) : -1;
}

std::string PortPhrase(long base, const std::string& path) {
    // Gives "port at 0x378 through /dev/parport0", or "port through /dev/parport1" when the base
    // is unknown.
    return (base >= 0 ? "port at " + HexAddress(base) : std::string("port")) + " through " + path;
}

// "parport0 at 0xd010, parport1 at 0xd030"
std::string PortList(const std::vector<KnownParport>& ports) {
    std::string list;
    for (const KnownParport& port : ports) {
        list += (list.empty() ? "" : ", ") + port.name +
                (port.base >= 0 ? " at " + HexAddress(port.base) : std::string(" at an unknown address"));
    }
    return list;
}

// Owns the open, claimed descriptor from Claim; destruction releases the claim before closing the
// descriptor.
class ParportDevice final : public PortBackend {
  public:
    ParportDevice(PortSystemCalls& calls, int fd, std::string path, long base)
        : calls_(calls), fd_(fd), path_(std::move(path)), base_(base) {}

    ~ParportDevice() override {
        calls_.Ioctl(fd_, PPRELEASE, nullptr);
        calls_.Close(fd_);
    }

    void Write(std::uint16_t address, std::uint16_t value) override {
        // ppdev's register ioctls take one byte, so the word's high byte is dropped. Any address
        // other than DataRegister goes to the control register.
        unsigned char low = static_cast<unsigned char>(value & 0xFF);
        const unsigned long request = address == DataRegister ? PPWDATA : PPWCONTROL;
        const int result = calls_.Ioctl(fd_, request, &low);
        // Ioctl returns a negative errno, which ErrorText turns back into the system's text.
        if (result != 0) {
            throw PortWriteError("The write to " + path_ + " failed: " + ErrorText(result) +
                                 ". The parallel port is no longer usable (was it unplugged or its driver "
                                 "unloaded?); open it again (StartDriver, or a new lcdctl run).");
        }
    }

    std::string Description() const override { return PortPhrase(base_, path_); }
    long BaseAddress() const override { return base_; }

  private:
    PortSystemCalls& calls_;
    int fd_;
    std::string path_;
    long base_;
};

// error is the negative errno Open returned. Permission errors advise the lp group, and a missing
// device advises loading ppdev.
std::string OpenFailure(const std::string& path, int error) {
    switch (-error) {
        case EACCES:
        case EPERM:
            return path + ": permission denied. " + AsSentence(JoinLpGroupAdvice) + ", or run as root.";
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return path + " does not exist. " + AsSentence(LoadPpdevAdvice) + ".";
        default:
            return path + ": " + ErrorText(error) + ".";
    }
}

// Opens, claims, then sets compatibility mode. Each failure undoes the steps already done in
// reverse order (release, then close), and success passes the descriptor and its claim to
// ParportDevice.
std::unique_ptr<PortBackend> Claim(PortSystemCalls& calls, const std::string& path, long base,
                                   std::string& reason) {
    const int fd = calls.Open(path);
    if (fd < 0) {
        reason = "Parallel-port device: " + OpenFailure(path, fd);
        return nullptr;
    }
    if (const int claimed = calls.Ioctl(fd, PPCLAIM, nullptr); claimed != 0) {
        reason = "Parallel-port device: " + path + ": the port could not be claimed (" + ErrorText(claimed) +
                 "). Another driver may hold it: unload lp (sudo modprobe -r lp) and try again.";
        calls.Close(fd);
        return nullptr;
    }
    // IEEE 1284 compatibility mode; a refusal points at the BIOS port setting.
    int mode = IEEE1284_MODE_COMPAT;
    if (const int set = calls.Ioctl(fd, PPSETMODE, &mode); set != 0) {
        reason = "Parallel-port device: " + path + ": compatibility mode could not be set (" +
                 ErrorText(set) + "). " + AsSentence(SppModeAdvice) + ".";
        calls.Ioctl(fd, PPRELEASE, nullptr);
        calls.Close(fd);
        return nullptr;
    }
    return std::make_unique<ParportDevice>(calls, fd, path, base);
}

}  // namespace

std::string HexAddress(long address) {
    // 24 bytes hold "0x", the 16 hex digits of any 64-bit long and the terminator; 0xd010 gives
    // "0xd010".
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", address);
    return text;
}

std::optional<std::vector<KnownParport>> ListParports(PortSystemCalls& calls) {
    auto names = calls.ParportNames();
    if (!names) {
        return std::nullopt;
    }
    // Names sort as strings, so "parport10" comes before "parport2".
    std::sort(names->begin(), names->end());
    // A driver with no ports gives an empty list, not nullopt.
    std::vector<KnownParport> ports;
    for (const std::string& name : *names) {
        ports.push_back({name, BaseOf(calls, name)});
    }
    return ports;
}

bool ParportChoiceNeeded(const std::vector<KnownParport>& ports) {
    // parport0 at 0xd010 and parport1 at 0xd030 need a choice; a single port, or any port at
    // 0x378, does not.
    return ports.size() > 1 && std::none_of(ports.begin(), ports.end(),
                                            [](const KnownParport& p) { return p.base == WantedBase; });
}

std::unique_ptr<PortBackend> OpenParportDevice(PortSystemCalls& calls, const std::string& device,
                                               std::string& reason) {
    if (!device.empty()) {
        // "/dev/parport1" gives the proc name "parport1" and its base; a path outside /dev/ keeps
        // base -1.
        const std::string name = device.starts_with(DevicePrefix) ? device.substr(DevicePrefix.size()) : "";
        return Claim(calls, device, name.empty() ? -1 : BaseOf(calls, name), reason);
    }
    const auto ports = ListParports(calls);
    if (!ports) {
        reason =
            "Parallel-port device: the kernel has no parallel-port driver loaded, or this machine has no "
            "parallel port. " +
            AsSentence(LoadParportDriverAdvice) + ".";
        return nullptr;
    }
    // Preference order: the port at 0x378, else the only port. An empty list, or several ports
    // without 0x378, fail with a reason.
    const auto at378 = std::find_if(ports->begin(), ports->end(),
                                    [](const KnownParport& port) { return port.base == WantedBase; });
    if (at378 != ports->end()) {
        return Claim(calls, DevicePrefix + at378->name, at378->base, reason);
    }
    if (ports->size() == 1) {
        return Claim(calls, DevicePrefix + ports->front().name, ports->front().base, reason);
    }
    if (ports->empty()) {
        reason = "Parallel-port device: the kernel knows no parallel port. " + std::string(UsbAdapterAdvice);
    } else {
        reason = "Parallel-port device: the kernel knows several parallel ports (" + PortList(*ports) +
                 ") and none at 0x378; say which one the display hangs on.";
    }
    return nullptr;
}

}  // namespace lcd
