// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "bridge/protocol.h"
#include "port/ByteLink.h"

namespace lcd {

// A serial device (/dev/ttyACM0, /dev/ttyUSB0) in raw mode, 8 data bits, no parity, one stop bit, no flow
// control, opened for this process alone. Opening it raises DTR, which resets an Uno or a Nano: its
// firmware then starts afresh and greets, about a second later.
class SerialLink final : public ByteLink {
  public:
    // Throws LinkError naming the device and the reason (a missing device, no permission, a rate the
    // device refuses).
    explicit SerialLink(const std::string& device, long baud = BRIDGE_BAUD);
    ~SerialLink() override;
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    void Write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds wait) override;
    std::size_t Read(std::span<std::uint8_t> into, std::chrono::milliseconds wait) override;

  private:
    std::string device_;
    int fd_ = -1;
};

}  // namespace lcd
