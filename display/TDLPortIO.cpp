// SPDX-License-Identifier: GPL-3.0-or-later
#include "TDLPortIO.h"

#include <algorithm>
#include <stdexcept>

#include "PerformanceCounter.h"
#include "PortRegisters.h"
#include "PortSystemCalls.h"

namespace lcd {

TDLPortIO::TDLPortIO(PortSystemCalls& calls) : calls_(calls) {}

TDLPortIO::TDLPortIO() : TDLPortIO(LinuxPortSystemCalls()) {}

TDLPortIO::~TDLPortIO() = default;

// Tries at most two ways, parallel-port device then direct I/O, recording one reason per failed
// attempt; a backend stays in backend_ only after Settle's writes go through.
void TDLPortIO::OpenDriver(const PortWay& way) {
    // An open port is kept as it is, and the reasons from the opening attempt are left untouched.
    if (backend_) {
        return;
    }
    failureReasons_.clear();
    std::string reason;
    if (way.kind != PortWay::Kind::Direct) {
        backend_ = OpenParportDevice(calls_, way.device, reason);
        if (backend_ && Settle(reason)) {
            return;
        }
        failureReasons_.push_back(reason);
        // Parport alone never falls back to direct I/O, so its one reason stays the only one.
        if (way.kind == PortWay::Kind::Parport) {
            return;
        }
    }
    if (way.kind == PortWay::Kind::Auto) {
        // With the kernel's driver loaded, a port at 0x378 would be on its list: ioperm would then succeed
        // and every write would go to no port at all.
        const auto ports = KnownParports();
        // When the kernel has no parallel-port driver, ports is nullopt and direct I/O is still
        // tried; an empty list counts the same way.
        if (ports && !ports->empty() &&
            std::none_of(ports->begin(), ports->end(),
                         [](const KnownParport& port) { return port.base == DataRegister; })) {
            failureReasons_.push_back("Direct I/O: not tried, as the kernel finds no port at 0x378.");
            return;
        }
    }
    backend_ =
        OpenDirectIo(calls_, way.kind == PortWay::Kind::Direct ? way.directBase : DataRegister, reason);
    if (backend_ && Settle(reason)) {
        // Clearing here also drops the reason the device attempt left under Auto, so a success
        // leaves no reasons.
        failureReasons_.clear();
        return;
    }
    failureReasons_.push_back(reason);
}

bool TDLPortIO::Settle(std::string& reason) {
    try {
        backend_->Write(DataRegister, 0x00);
        backend_->Write(ControlRegister, 0x0A);
        backend_->Write(ControlRegister, 0x0B);
        backend_->Write(ControlRegister, 0x09);
        return true;
    } catch (const PortWriteError& error) {
        reason = error.what();
        // Dropping the backend makes ActiveHW false, so a port that cannot take the idle writes is
        // never treated as open.
        backend_.reset();
        return false;
    }
}

void TDLPortIO::CloseDriver() {
    backend_.reset();
}

std::string TDLPortIO::OpenedThrough() const {
    return backend_ ? backend_->Description() : std::string();
}

std::optional<long> TDLPortIO::BaseAddress() const {
    // A negative base from the backend means the kernel gave no address.
    if (!backend_ || backend_->BaseAddress() < 0) {
        return std::nullopt;
    }
    return backend_->BaseAddress();
}

std::optional<std::vector<KnownParport>> TDLPortIO::KnownParports() const {
    return ListParports(calls_);
}

void TDLPortIO::SetPortWord(std::uint16_t address, std::uint16_t value) {
    std::int64_t now = 0;
    QueryPerformanceCounter(now);
    SetPortWord(address, value, now);
}

void TDLPortIO::SetPortWord(std::uint16_t address, std::uint16_t value, std::int64_t timestampNs) {
    // Checked before anything is written, so a bad address reaches neither the port nor any
    // listener.
    if (address != DataRegister && address != ControlRegister) {
        throw std::invalid_argument(
            "Port write to an address the display is not wired to: only 0x378 and "
            "0x37A are driven.");
    }
    // With no port open the write still goes to the listeners, so the model and recorder work
    // without hardware.
    if (backend_) {
        backend_->Write(address, value);
    }
    for (PortWriteListener* listener : listeners_) {
        listener->PortWritten(address, value, timestampNs);
    }
}

void TDLPortIO::AttachListener(PortWriteListener& listener) {
    listeners_.push_back(&listener);
}

void TDLPortIO::DetachListener(PortWriteListener& listener) {
    // std::erase removes every copy, so a listener attached twice is detached entirely in one
    // call.
    std::erase(listeners_, &listener);
}

}  // namespace lcd
