// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <numeric>
#include <span>
#include <vector>

#include "BridgeFrames.h"
#include "port/ByteLink.h"

namespace lcd::testing {

using frames::Bytes;

// A board that answers as the test scripts it: each Read hands over the next chunk queued (nothing when
// none is), and a write may queue an answer.
class ScriptedBoard final : public ByteLink {
  public:
    void Write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds) override {
        written.emplace_back(bytes.begin(), bytes.end());
        if (onWrite) {
            onWrite(written.back());
        }
    }
    std::size_t Read(std::span<std::uint8_t> into, std::chrono::milliseconds) override {
        ++reads;
        if (chunks.empty()) {
            return 0;
        }
        Bytes& chunk = chunks.front();
        const std::size_t count = std::min(into.size(), chunk.size());
        std::copy_n(chunk.begin(), count, into.begin());
        chunk.erase(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(count));
        if (chunk.empty()) {
            chunks.pop_front();
            ++handedOver;
        }
        return count;
    }
    void Answer(const Bytes& bytes) { chunks.push_back(bytes); }
    std::size_t BytesWritten() const {
        return std::accumulate(written.begin(), written.end(), std::size_t{0},
                               [](std::size_t sum, const Bytes& bytes) { return sum + bytes.size(); });
    }

    std::deque<Bytes> chunks;
    std::vector<Bytes> written;
    std::function<void(const Bytes&)> onWrite;
    int reads = 0;
    std::size_t handedOver = 0;  // chunks read whole
};

}  // namespace lcd::testing
