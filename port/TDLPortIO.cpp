// SPDX-License-Identifier: GPL-3.0-or-later
#include "TDLPortIO.h"

#include "port/PortSystemCalls.h"

namespace lcd {

// The system calls are held by reference, not owned, so the object passed in must outlive this
// port component and every transport it opens through it.
TDLPortIO::TDLPortIO(PortSystemCalls& calls) : calls_(calls) {}

TDLPortIO::TDLPortIO() : TDLPortIO(LinuxPortSystemCalls()) {}

TDLPortIO::~TDLPortIO() = default;

void TDLPortIO::OpenDriver(const PortRequest& wanted) {
    // An open transport that is not lost is kept whatever the request names, and a request whose
    // row has no opener returns before anything below is reset.
    if ((transport_ && !transport_->Lost()) || wanted.OpensNothing()) {
        return;
    }
    // A lost transport is released before the new attempts, and the last call's reasons and port
    // text are dropped so that they describe this call alone.
    transport_.reset();
    failureReasons_.clear();
    portToName_.clear();
    for (const TransportRow* row : TransportTable()) {
        // With "auto" only rows marked tried are attempted, in table order; the "none" row is not
        // marked, so its null opener is never called. A named row is attempted alone.
        if (wanted.Automatic() ? !row->tried : row != wanted.row) {
            continue;
        }
        OpenAttempt attempt = row->open(OpenContext{calls_, wanted.Automatic()}, wanted.argument);
        if (attempt.transport) {
            transport_ = std::move(attempt.transport);
            // Earlier rows in the same call may have left reasons and a port text; clearing them
            // keeps both empty after a success.
            failureReasons_.clear();
            portToName_.clear();
            return;
        }
        failureReasons_.push_back(std::move(attempt.reason));
        // Only the first non-empty port text is kept, because an empty one moved in leaves it
        // empty for a later row to fill.
        if (portToName_.empty()) {
            portToName_ = std::move(attempt.nameIt);
        }
    }
}

void TDLPortIO::CloseDriver() {
    transport_.reset();
}

std::string TDLPortIO::OpenedThrough() const {
    return transport_ ? transport_->Description() : std::string();
}

bool TDLPortIO::PacesSteps() const {
    return transport_ && transport_->Pacer() != nullptr && transport_->Pacer()->PacesSteps();
}

std::int64_t TDLPortIO::StepAfterNs(std::int32_t delayMicroseconds, StepRole role) {
    // Neither the transport nor its pacer is checked here, so this may be called only after
    // PacesSteps returned true.
    return transport_->Pacer()->StepAfterNs(delayMicroseconds, role);
}

void TDLPortIO::Drain() {
    if (PacesSteps()) {
        transport_->Pacer()->Drain();
    }
}

std::string TDLPortIO::CannotRead() const {
    if (!transport_) {
        return {};
    }
    if (transport_->Reader() == nullptr) {
        return "reading the module back needs the Arduino bridge (--port bridge): the " +
               transport_->Description() + " only writes, its R/W tied to ground";
    }
    return transport_->Reader()->CannotRead();
}

std::vector<std::uint8_t> TDLPortIO::ReadPins(PinLevels levels, std::uint32_t count) {
    // With no transport open, CannotRead is empty, so that case gets its own message.
    if (const std::string why = CannotRead(); !why.empty() || !transport_) {
        throw PortWriteError(why.empty() ? "no port is open to read the module's pins" : why);
    }
    return transport_->Reader()->ReadPins(levels, count);
}

}  // namespace lcd
