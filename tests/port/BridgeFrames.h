// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "port/BridgeProtocol.h"

// Frames of the Arduino bridge's protocol written out byte for byte (their CRCs worked out apart from the
// code under test), the display bus's sequences as pin levels, and a reader that undoes a frame's COBS form.
namespace lcd::testing::frames {

using Bytes = std::vector<std::uint8_t>;

// The board's replies as they come on the line.
inline const Bytes Greeting{0x0B, 0x81, 0x6B, 0x73, 0x30, 0x31, 0x30, 0x38,
                            0x01, 0xFF, 0x03, 0x04, 0x04, 0x59, 0xB1, 0x00};  // version 1, 1023 credits
inline const Bytes GreetingVersion2{0x0D, 0x81, 0x6B, 0x73, 0x30, 0x31, 0x30,
                                    0x38, 0x02, 0x09, 0x09, 0x43, 0x3F, 0x00};
inline const Bytes Credit128{0x03, 0x82, 0x80, 0x03, 0xAB, 0x0C, 0x00};
inline const Bytes Done0{0x02, 0x83, 0x03, 0x1C, 0x56, 0x00};
inline const Bytes Done7{0x05, 0x83, 0x07, 0xA3, 0x22, 0x00};
inline const Bytes ReadData00_7F_80{0x02, 0x84, 0x05, 0x7F, 0x80, 0xA7, 0xAB, 0x00};
inline const Bytes ErrorDamaged{0x03, 0x85, 0x01, 0x03, 0xBA, 0x15, 0x00};
inline const Bytes ErrorStep3{0x06, 0x85, 0x04, 0x03, 0x99, 0x59, 0x00};

// The host's frames.
inline const Bytes Hello{0x04, 0x01, 0x0E, 0x1E, 0x00};
inline const Bytes Delay1000{0x04, 0x02, 0xE8, 0x03, 0x01, 0x03, 0x36, 0x98, 0x00};
inline const Bytes Sync42{0x05, 0x07, 0x42, 0xA6, 0xDC, 0x00};

// A frame's bytes before COBS (kind, payload, CRC), or nothing when it is not one frame ending in 0x00.
inline std::optional<Bytes> Plain(const Bytes& frame) {
    if (frame.empty() || frame.back() != 0) {
        return std::nullopt;
    }
    Bytes plain;
    std::size_t at = 0;
    const std::size_t end = frame.size() - 1;
    while (at < end) {
        const std::size_t code = frame[at++];
        if (code == 0 || at + code - 1 > end) {
            return std::nullopt;
        }
        for (std::size_t i = 0; i + 1 < code; ++i) {
            plain.push_back(frame[at++]);
        }
        if (code != 0xFF && at < end) {
            plain.push_back(0);
        }
    }
    return plain;
}

// A frame's kind and payload, its CRC checked and dropped.
inline std::optional<Bytes> Payload(const Bytes& frame) {
    std::optional<Bytes> plain = Plain(frame);
    if (!plain || plain->size() < 3 || bridge::Crc(*plain) != 0) {
        return std::nullopt;
    }
    plain->resize(plain->size() - 2);
    return plain;
}

}  // namespace lcd::testing::frames

namespace lcd::testing {

using bridge::LineCS1;
using bridge::LineCS2;
using bridge::LineDI;
using bridge::LineE;
using bridge::LineRW;
using bridge::Step;

// The display bus's instruction, as the parallel port's five writes leave the pins: the lines set (E low,
// D/I low), D0-D7 = the value, E high, E low, D0-D7 = 0. dataBefore: what D0-D7 held.
inline std::vector<Step> InstructionSteps(std::uint8_t dataBefore, std::uint8_t selects, std::uint8_t value) {
    const auto high = static_cast<std::uint8_t>(selects | LineE);
    return {{dataBefore, selects}, {value, selects}, {value, high}, {value, selects}, {0x00, selects}};
}

// The display bus's data byte, as the parallel port's four writes leave the pins: the lines set (E low,
// D/I high), D0-D7 = the byte, E high, E low.
inline std::vector<Step> DataSteps(std::uint8_t dataBefore, std::uint8_t selects, std::uint8_t byte) {
    const auto lines = static_cast<std::uint8_t>(selects | LineDI);
    const auto high = static_cast<std::uint8_t>(lines | LineE);
    return {{dataBefore, lines}, {byte, lines}, {byte, high}, {byte, lines}};
}

}  // namespace lcd::testing
