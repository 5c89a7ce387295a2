// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "port/BridgeProtocol.h"
#include "port/ByteLink.h"

namespace lcd::bridge {

// The board did not behave as a bridge should; what() is a message for the user.
class BridgeError : public std::runtime_error {
  public:
    enum class Kind {
        Silent,            // nothing came back at all
        NotABridge,        // bytes came back, but no greeting: other firmware, or another baud rate
        WrongVersion,      // a bridge of another protocol version
        StoppedAnswering,  // it answered, then fell silent
        Restarted,         // it greeted again in the middle of the work (reset, or power lost)
        BoardReported,     // it reported an error (BoardError)
        Garbled,           // its answer came damaged
    };
    BridgeError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

// How long to wait. A real Uno or Nano resets when its port is opened and greets once its bootloader has
// given up waiting for a new program (about a second, longer on old bootloaders).
struct BridgeWaits {
    std::chrono::milliseconds greeting{3000};  // silence before asking with HELLO for a greeting
    std::chrono::milliseconds hello{500};      // silence after HELLO before giving up
    std::chrono::milliseconds answer{1000};    // silence, while an answer is due, before giving up
};

// The host's end of a conversation with the board over a byte link: the greeting, the credits that keep
// the board's buffer from overflowing, its answers and errors.
class BridgeChannel {
  public:
    explicit BridgeChannel(ByteLink& link, BridgeWaits waits = {});

    // Waits for the greeting a board sends after a reset, then greets it with HELLO and takes its answer.
    // Throws BridgeError (Silent, NotABridge, WrongVersion, StoppedAnswering) or LinkError.
    Greeting Connect();

    // Sends a frame once the board has room for it. Throws BridgeError when the board reports an error
    // or stops answering, LinkError when the link breaks.
    void Send(const Frame& frame);
    void Send(const std::vector<Frame>& frames);

    // The bytes of the next READ sent, in order; waits for them.
    std::vector<std::uint8_t> AwaitRead();
    // Sends a SYNC and waits, at most `wait`, until the board has carried out everything before it.
    void Finish(std::chrono::milliseconds wait);

    std::uint32_t Credits() const { return credits_; }

  private:
    // Reads what the board sent within `wait` and handles it; false when nothing came.
    bool Pump(std::chrono::milliseconds wait);
    // Reads until a greeting, `silence` without a byte, or too many bytes without a greeting.
    bool AwaitGreeting(std::chrono::milliseconds silence);
    void Handle(const Reply& reply);

    ByteLink& link_;
    BridgeWaits waits_;
    ReplyDecoder decoder_;
    std::uint32_t credits_ = 0;
    bool greeted_ = false;
    std::size_t heard_ = 0;  // bytes received before the greeting
    std::deque<Greeting> greetings_;
    std::deque<std::vector<std::uint8_t>> reads_;
    std::deque<std::uint8_t> dones_;
    std::uint8_t nextTag_ = 0;
};

}  // namespace lcd::bridge
