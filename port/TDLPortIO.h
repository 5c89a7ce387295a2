// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bus/PinListener.h"
#include "port/Transport.h"
#include "port/Transports.h"

namespace lcd {

class PortSystemCalls;

// The port-access component: it opens one of the transports (port/Transports.h) and hands it the bus's
// steps. OpenDriver with no transport named tries them in the table's order and keeps the first that
// opens; each failed attempt leaves a reason a person can act on. Steps with no transport open go
// nowhere: the virtual module, which follows the same steps, still shows them.
//
// A transport that keeps the Delay itself, or can read the module's pins, does so through it: it is the
// bus's StepPacer and PinReader, and passes both on to the open transport.
//
// OpenDriver and CloseDriver are for the window's thread while no command runs; PinsSet, the pacing and
// the reads are for whichever one thread runs commands.
class TDLPortIO : public PinListener, public StepPacer, public PinReader {
  public:
    explicit TDLPortIO(PortSystemCalls& calls);
    TDLPortIO();
    ~TDLPortIO() override;
    TDLPortIO(const TDLPortIO&) = delete;
    TDLPortIO& operator=(const TDLPortIO&) = delete;

    // Kept for the window to set before opening; nothing on Linux needs a driver directory.
    std::string DriverPath = "C:\\WINNT\\System32\\DRIVERS";

    // Does nothing while a transport is open (unless it was lost: its device went away); otherwise tries
    // again, the ways the request allows. A request that opens nothing ("none") leaves none open and no
    // reason.
    void OpenDriver(const PortRequest& wanted = PortRequest());
    void CloseDriver();
    bool ActiveHW() const { return transport_ != nullptr; }
    // Why each attempt of the last OpenDriver failed; empty after a success.
    const std::vector<std::string>& FailureReasons() const { return failureReasons_; }
    // A port text a person would fill in to open what the last OpenDriver could not choose by itself
    // ("parport:/dev/parportN"); empty when there is none.
    const std::string& PortToName() const { return portToName_; }
    // "port at 0x378 through /dev/parport0"; empty when none is open.
    std::string OpenedThrough() const;
    // The open transport, or null.
    const Transport* Opened() const { return transport_.get(); }

    void PinsSet(PinLevels levels, LineGroup set, std::int64_t timestampNs) override {
        if (transport_) {
            transport_->PinsSet(levels, set, timestampNs);
        }
    }

    bool PacesSteps() const override;
    std::int64_t StepAfterNs(std::int32_t delayMicroseconds, StepRole role) override;
    void Drain() override;
    // Empty with no transport open: nothing to say against reading the virtual module.
    std::string CannotRead() const override;
    std::vector<std::uint8_t> ReadPins(PinLevels levels, std::uint32_t count) override;

  private:
    PortSystemCalls& calls_;
    std::unique_ptr<Transport> transport_;
    std::vector<std::string> failureReasons_;
    std::string portToName_;
};

}  // namespace lcd
