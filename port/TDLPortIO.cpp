// SPDX-License-Identifier: GPL-3.0-or-later
#include "TDLPortIO.h"

#include "port/PortSystemCalls.h"

namespace lcd {

TDLPortIO::TDLPortIO(PortSystemCalls& calls) : calls_(calls) {}

TDLPortIO::TDLPortIO() : TDLPortIO(LinuxPortSystemCalls()) {}

TDLPortIO::~TDLPortIO() = default;

void TDLPortIO::OpenDriver(const PortSpec& spec) {
    if (transport_ || spec.OpensNothing()) {
        return;
    }
    failureReasons_.clear();
    portToName_.clear();
    for (const TransportRow* row : TransportTable()) {
        if (spec.Automatic() ? !row->tried : row != spec.row) {
            continue;
        }
        OpenAttempt attempt = row->open(OpenContext{calls_, spec.Automatic()}, spec.argument);
        if (attempt.transport) {
            transport_ = std::move(attempt.transport);
            failureReasons_.clear();
            portToName_.clear();
            return;
        }
        failureReasons_.push_back(std::move(attempt.reason));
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

}  // namespace lcd
