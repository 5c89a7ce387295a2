// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParallelPort.h"

#include <algorithm>
#include <charconv>

#include "port/PortAdvice.h"
#include "port/PortRegisters.h"
#include "port/PortSystemCalls.h"

namespace lcd {
namespace {

constexpr std::uint8_t EnableLow = 0x01;
constexpr std::uint8_t LeftNotSelected = 0x02;
constexpr std::uint8_t RightSelected = 0x04;
constexpr std::uint8_t Instruction = 0x08;
constexpr unsigned MaxDirectBase = 0xFFFC;  // the four registers must fit below 0x10000

// Settles the port before handing it on, so an opener whose first writes fail reports that
// PortWriteError text as its reason, and dropping the port releases its backend. With no backend,
// the opener's reason passes through unchanged.
OpenAttempt Opened(std::unique_ptr<PortBackend> backend, std::string reason) {
    OpenAttempt attempt;
    if (!backend) {
        attempt.reason = std::move(reason);
        return attempt;
    }
    auto port = std::make_unique<ParallelPort>(std::move(backend));
    try {
        port->Settle();
    } catch (const PortWriteError& error) {
        attempt.reason = error.what();
        return attempt;
    }
    attempt.transport = std::move(port);
    return attempt;
}

OpenAttempt OpenParport(const OpenContext& context, std::string_view argument) {
    std::string reason;
    auto backend = OpenParportDevice(context.calls, std::string(argument), reason);
    OpenAttempt attempt = Opened(std::move(backend), reason);
    // Only the automatic choice gets a hint. When it failed because the kernel lists several ports
    // and none at 0x378, nameIt shows the argument form that names one.
    if (!attempt.transport && argument.empty()) {
        if (const auto ports = ListParports(context.calls); ports && ParportChoiceNeeded(*ports)) {
            attempt.nameIt = "parport:/dev/parportN";
        }
    }
    return attempt;
}

// A whole hexadecimal base from 0x1 to 0xfffc after "0x", or nothing.
std::optional<std::uint16_t> DirectBase(std::string_view argument) {
    // "0x378" passes this test and parses to 0x378. "378" fails here, and "0x" leaves no digits
    // and fails below.
    if (!argument.starts_with("0x") && !argument.starts_with("0X")) {
        return std::nullopt;
    }
    const std::string_view digits = argument.substr(2);
    unsigned value = 0;
    // from_chars stops at the first non-hex character, so the end check rejects "0x378z".
    // "0x10000" parses but exceeds MaxDirectBase.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || value == 0 ||
        value > MaxDirectBase) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

std::string CheckDirect(std::string_view argument) {
    if (argument.empty() || DirectBase(argument)) {
        return {};
    }
    return "--port direct:0xADDR needs a hexadecimal base address from 0x1 to 0xfffc, not '" +
           std::string(argument) + "'";
}

OpenAttempt OpenDirect(const OpenContext& context, std::string_view argument) {
    // Only the automatic search can skip direct I/O; naming direct always tries ioperm.
    if (context.automatic) {
        // With the kernel's driver loaded, a port at 0x378 would be on its list: ioperm would then succeed
        // and every write would go to no port at all.
        const auto ports = ListParports(context.calls);
        // Skipped only when the kernel lists at least one port and none at 0x378. With no driver
        // (nullopt) or an empty list, ioperm is still tried.
        if (ports && !ports->empty() &&
            std::none_of(ports->begin(), ports->end(),
                         [](const KnownParport& port) { return port.base == DataRegister; })) {
            OpenAttempt attempt;
            attempt.reason = "Direct I/O: not tried, as the kernel finds no port at 0x378.";
            return attempt;
        }
    }
    std::string reason;
    // An empty argument takes 0x378. A non-empty one is dereferenced as DirectBase's result, so it
    // must be one that CheckDirect accepts.
    auto backend =
        OpenDirectIo(context.calls, argument.empty() ? DataRegister : *DirectBase(argument), reason);
    return Opened(std::move(backend), reason);
}

std::string ParportAdvice() {
    return std::string(JoinLpGroupAdvice) + " and " + std::string(LoadPpdevAdvice) + ", and " +
           std::string(SppModeAdvice) + " (a USB printer adapter cannot drive the display's pins)";
}

std::string DirectAdvice() {
    return std::string(AllowDirectIoAdvice);
}

}  // namespace

// Each level sets or clears its bit, inverted for E, CS1 and D/I. E low, CS1 high, CS2 low and D/I
// low give 0x01 | 0x08 = 0x09, the idle value Settle ends on.
std::uint8_t ControlRegisterValue(PinLevels levels) {
    return static_cast<std::uint8_t>(
        (levels.High(PinLevels::E) ? 0 : EnableLow) | (levels.High(PinLevels::CS1) ? 0 : LeftNotSelected) |
        (levels.High(PinLevels::CS2) ? RightSelected : 0) | (levels.High(PinLevels::DI) ? 0 : Instruction));
}

void ParallelPort::Settle() {
    SetPortWord(DataRegister, 0x00);
    SetPortWord(ControlRegister, LeftNotSelected | Instruction);              // neither selected, E high
    SetPortWord(ControlRegister, EnableLow | LeftNotSelected | Instruction);  // E low
    SetPortWord(ControlRegister, ControlRegisterValue(IdleLevels));
}

void ParallelPort::PinsSet(PinLevels levels, LineGroup set, std::int64_t /*timestampNs*/) {
    // Control writes only the control register, Data only the data register, and any other group
    // both. The data register goes first, so the data lines already hold their new value when the
    // control write moves E.
    if (set != LineGroup::Control) {
        SetPortWord(DataRegister, levels.data);
    }
    if (set != LineGroup::Data) {
        SetPortWord(ControlRegister, ControlRegisterValue(levels));
    }
}

bool ParallelPort::Expected() const {
    // A base the kernel did not report (-1) never counts as expected.
    return backend_->BaseAddress() == DataRegister;
}

// There is no check function: any DEVICE text goes to the opener, which reports an unusable path
// in its reason.
const TransportRow ParportRow{
    "parport", "parport[:DEVICE]", "only the parallel-port device; DEVICE names one, such as /dev/parport1",
    nullptr,   &OpenParport,       &ParportAdvice,
    true,
};

const TransportRow DirectRow{
    "direct",     "direct[:0xADDR]", "only direct I/O (root or CAP_SYS_RAWIO), at 0x378 or the base ADDR",
    &CheckDirect, &OpenDirect,       &DirectAdvice,
    true,
};

}  // namespace lcd
