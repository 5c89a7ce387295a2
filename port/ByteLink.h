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
    explicit LinkError(const std::string& what, int error = 0) : std::runtime_error(what), error_(error) {}
    // The errno behind it when the system refused something (EACCES for a device one may not open), else 0.
    int Errno() const { return error_; }

  private:
    int error_;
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
