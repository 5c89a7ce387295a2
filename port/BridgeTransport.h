// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "port/BridgeChannel.h"
#include "port/BridgeProtocol.h"
#include "port/ByteLink.h"
#include "port/Transport.h"
#include "port/Transports.h"

namespace lcd {

// An Arduino Uno or Nano with the ks0108 bridge firmware, on a USB serial device, as the port: the bus's
// steps go to it framed (bridge::Encoder), and the board sets the pins, each after the Delay, timed by
// itself. So the bus does not wait: this transport paces the steps, telling the bus each step's time on
// the board (the Delay plus the firmware's own cost), and it reads the module's pins.
//
// It holds steps back to send them together, and keeps the board's queue short in board time, so that a
// stop takes effect soon (the board has no stop of its own): before a step that would put more than
// SyncEveryNs of work on its way it waits for the board to catch up (SYNC); it sends every step alone at a
// Delay of RawFromMicroseconds or more, and takes a new Delay at the next transaction (at once at such a
// long Delay, so that a stopped transaction ends at 1 us a step).
//
// Once the board stops answering or its device goes away, every call throws PortWriteError with that
// reason: the transport is lost (Lost), and opening the port again opens it anew.
class BridgeTransport final : public Transport, public StepPacer, public PinReader {
  public:
    static constexpr std::int64_t SyncEveryNs = 50'000'000;
    static constexpr std::int32_t RawFromMicroseconds = 1000;

    // Greets the board on the link; throws bridge::BridgeError or LinkError when it is not a bridge that
    // answers.
    BridgeTransport(std::string device, std::unique_ptr<ByteLink> link,
                    bridge::BridgeWaits waits = bridge::BridgeWaits());
    ~BridgeTransport() override;
    BridgeTransport(const BridgeTransport&) = delete;
    BridgeTransport& operator=(const BridgeTransport&) = delete;

    // "Arduino bridge on /dev/ttyACM0, firmware 1"
    std::string Description() const override;
    StepPacer* Pacer() override { return this; }
    PinReader* Reader() override { return this; }
    bool Lost() const override { return !lost_.empty(); }
    // The wiring the Arduino KS0108 libraries document for the Uno: "DB3" -> "Arduino pin 11".
    std::string WiredTo(std::string_view modulePin) const override;

    void PinsSet(PinLevels levels, LineGroup set, std::int64_t timestampNs) override;

    bool PacesSteps() const override { return true; }
    std::int64_t StepAfterNs(std::int32_t delayMicroseconds, StepRole role) override;
    void Drain() override;

    std::string CannotRead() const override { return lost_; }
    std::vector<std::uint8_t> ReadPins(PinLevels levels, std::uint32_t count) override;

  private:
    // Runs a conversation with the board; its failure loses the transport.
    template <typename Talk>
    void Talking(Talk talk);
    [[noreturn]] void Lose(const std::string& why);
    void ThrowIfLost() const;
    void SendFramesMade();
    void SetBoardDelay(std::int32_t microseconds);
    // A step's time on the board at the Delay it keeps now.
    std::int64_t NsBefore(bridge::StepPlace place) const;

    std::string device_;
    std::unique_ptr<ByteLink> link_;
    bridge::BridgeWaits waits_;
    bridge::BridgeChannel channel_;
    int version_ = 0;
    bridge::Encoder encoder_;
    std::int32_t boardDelay_ = -1;  // unknown until this transport sets it
    bool raw_ = false;              // every step sent alone, at a long Delay
    std::int64_t queuedNs_ = 0;     // board time sent since the board last caught up
    std::uint64_t cycles_ = 0;      // the board's time, in its cycles
    std::uint32_t readStepsLeft_ = 0;
    std::uint32_t readStep_ = 0;  // of the reads' steps after their first, 0-based
    std::string lost_;
};

// bridge[:DEVICE]: the Arduino bridge; with no DEVICE, the one board with the firmware among the USB serial
// devices.
extern const TransportRow BridgeRow;

}  // namespace lcd
