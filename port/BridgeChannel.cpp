// SPDX-License-Identifier: GPL-3.0-or-later
#include "BridgeChannel.h"

#include <array>
#include <optional>
#include <variant>

namespace lcd::bridge {

namespace {

// A board that sends this much without a greeting runs something else, however long it would go on.
constexpr std::size_t NotABridgeAfter = 512;

void CheckVersion(const Greeting& greeting) {
    if (greeting.version != BRIDGE_PROTOCOL_VERSION) {
        throw BridgeError(BridgeError::Kind::WrongVersion,
                          "the board runs ks0108 bridge firmware of protocol version " +
                              std::to_string(greeting.version) + ", this tool speaks version " +
                              std::to_string(BRIDGE_PROTOCOL_VERSION));
    }
}

}  // namespace

BridgeChannel::BridgeChannel(ByteLink& link, BridgeWaits waits) : link_(link), waits_(waits) {}

bool BridgeChannel::AwaitGreeting(std::chrono::milliseconds silence) {
    const std::size_t limit = heard_ + NotABridgeAfter;
    while (greetings_.empty() && heard_ < limit && Pump(silence)) {
    }
    return !greetings_.empty();
}

Greeting BridgeChannel::Connect() {
    // A board reset by the opening greets once its bootloader has stopped waiting for a new program (what
    // is sent before then goes to the bootloader); one that was not reset stays silent. Either way the
    // greeting that counts answers this HELLO, sent after a 0x00 that ends whatever the board half received:
    // it comes from a board with no error pending, and nothing said before it belongs to this conversation.
    AwaitGreeting(waits_.greeting);
    const std::optional<Greeting> unasked =
        greetings_.empty() ? std::nullopt : std::optional<Greeting>(greetings_.back());
    greetings_.clear();
    Frame hello{BRIDGE_FRAME_END};
    const Frame frame = EncodeHello();
    hello.insert(hello.end(), frame.begin(), frame.end());
    link_.Write(hello, waits_.answer);
    AwaitGreeting(waits_.hello);
    if (greetings_.empty()) {
        // A board of another version may not know this HELLO: its own greeting still tells which it is.
        if (unasked) {
            CheckVersion(*unasked);
            throw BridgeError(BridgeError::Kind::StoppedAnswering, "the board greeted but does not answer");
        }
        if (heard_ == 0) {
            throw BridgeError(BridgeError::Kind::Silent, "the board does not answer");
        }
        throw BridgeError(BridgeError::Kind::NotABridge,
                          "the board answers but runs no ks0108 bridge (or at another baud rate)");
    }
    const Greeting greeting = greetings_.back();
    greetings_.clear();
    CheckVersion(greeting);
    credits_ = greeting.credits;
    greeted_ = true;
    return greeting;
}

void BridgeChannel::Send(const Frame& frame) {
    while (credits_ < frame.size()) {
        if (!Pump(waits_.answer)) {
            throw BridgeError(BridgeError::Kind::StoppedAnswering, "the board stopped answering");
        }
    }
    link_.Write(frame, waits_.answer);
    credits_ -= static_cast<std::uint32_t>(frame.size());
}

void BridgeChannel::Send(const std::vector<Frame>& frames) {
    for (const Frame& frame : frames) {
        Send(frame);
    }
}

std::vector<std::uint8_t> BridgeChannel::AwaitRead() {
    while (reads_.empty()) {
        if (!Pump(waits_.answer)) {
            throw BridgeError(BridgeError::Kind::StoppedAnswering, "the board stopped answering");
        }
    }
    std::vector<std::uint8_t> bytes = std::move(reads_.front());
    reads_.pop_front();
    return bytes;
}

void BridgeChannel::Finish(std::chrono::milliseconds wait) {
    const std::uint8_t tag = nextTag_++;
    Send(EncodeSync(tag));
    for (;;) {
        while (!dones_.empty()) {
            const std::uint8_t done = dones_.front();
            dones_.pop_front();
            if (done == tag) {
                return;
            }
        }
        if (!Pump(wait)) {
            throw BridgeError(BridgeError::Kind::StoppedAnswering, "the board stopped answering");
        }
    }
}

bool BridgeChannel::Pump(std::chrono::milliseconds wait) {
    std::array<std::uint8_t, 256> buffer{};
    const std::size_t count = link_.Read(buffer, wait);
    if (count == 0) {
        return false;
    }
    if (!greeted_) {
        heard_ += count;
    }
    for (const Reply& reply : decoder_.Take(std::span(buffer).first(count))) {
        Handle(reply);
    }
    return true;
}

void BridgeChannel::Handle(const Reply& reply) {
    if (const auto* greeting = std::get_if<Greeting>(&reply)) {
        if (greeted_) {
            throw BridgeError(BridgeError::Kind::Restarted,
                              "the board restarted (was it reset or unplugged?)");
        }
        greetings_.push_back(*greeting);
        return;
    }
    if (!greeted_) {
        return;  // what the board said before greeting belongs to an earlier conversation
    }
    if (const auto* credit = std::get_if<Credit>(&reply)) {
        credits_ += credit->bytes;
    } else if (const auto* done = std::get_if<Done>(&reply)) {
        dones_.push_back(done->tag);
    } else if (const auto* read = std::get_if<ReadData>(&reply)) {
        reads_.push_back(read->bytes);
    } else if (const auto* error = std::get_if<BoardError>(&reply)) {
        throw BridgeError(BridgeError::Kind::BoardReported, DescribeBoardError(*error));
    } else {
        throw BridgeError(BridgeError::Kind::Garbled, "the board's answer came damaged");
    }
}

}  // namespace lcd::bridge
