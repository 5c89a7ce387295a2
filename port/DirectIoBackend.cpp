// SPDX-License-Identifier: GPL-3.0-or-later
// Direct I/O: permission for the port's four registers with ioperm, then a 16-bit outw per register
// write, the value zero-extended so that its high byte, always 0, goes to the next address. The display
// bus addresses the registers of the port at 0x378; a port at another base gets the same offsets from its
// own base. Needs root or CAP_SYS_RAWIO, and x86.

#include <cerrno>
#include <cstring>

#include "PortAdvice.h"
#include "PortBackend.h"
#include "PortRegisters.h"
#include "PortSystemCalls.h"

namespace lcd {
namespace {

constexpr unsigned long PortCount =
    4;  // data, status, control, and the one above: outw to control touches it

class DirectIo final : public PortBackend {
  public:
    DirectIo(PortSystemCalls& calls, std::uint16_t base) : calls_(calls), base_(base) {}
    ~DirectIo() override { calls_.Ioperm(base_, PortCount, false); }

    void Write(std::uint16_t address, std::uint16_t value) override {
        calls_.Outw(value, static_cast<std::uint16_t>(base_ + (address - DataRegister)));
    }

    std::string Description() const override {
        return "port at " + HexAddress(base_) + " through direct I/O";
    }
    long BaseAddress() const override { return base_; }

  private:
    PortSystemCalls& calls_;
    std::uint16_t base_;
};

}  // namespace

std::unique_ptr<PortBackend> OpenDirectIo(PortSystemCalls& calls, std::uint16_t base, std::string& reason) {
    const int result = calls.Ioperm(base, PortCount, true);
    if (result == 0) {
        return std::make_unique<DirectIo>(calls, base);
    }
    switch (-result) {
        case EPERM:
        case EACCES:
            reason = "Direct I/O (ioperm): operation not permitted. It needs root or CAP_SYS_RAWIO: " +
                     std::string(AllowDirectIoAdvice) + ".";
            break;
        case ENOSYS:
            reason =
                "Direct I/O (ioperm): not available on this machine; it needs an x86 PC whose kernel allows "
                "port I/O (built with CONFIG_X86_IOPL_IOPERM; some virtual machines' kernels are not).";
            break;
        default:
            reason = std::string("Direct I/O (ioperm): ") + std::strerror(-result) + ".";
    }
    return nullptr;
}

}  // namespace lcd
