// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace lcd {

// The link broke: the device went away, refused, or stopped taking bytes. what() says which, for a message.
class LinkError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A two-way byte link to a board: a serial device, or a simulated board in the tests. Neither call waits
// longer than it is told.
class ByteLink {
  public:
    virtual ~ByteLink() = default;

    // Sends every byte, waiting at most `wait` for the link to take them; throws LinkError otherwise.
    virtual void Write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds wait) = 0;
    // Waits at most `wait` for bytes and returns how many it put into `into` (0: none came). Throws
    // LinkError when the link broke.
    virtual std::size_t Read(std::span<std::uint8_t> into, std::chrono::milliseconds wait) = 0;
};

}  // namespace lcd
