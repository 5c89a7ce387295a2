// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include "bus/PageBuffer.h"

namespace lcd {

// An animation holding more frames than this is refused: at ten frames a second, over a quarter of an
// hour, and as a C array 10 MB of display pictures.
inline constexpr std::size_t MaxAnimationFrames = 10'000;

// An animation whose frames hold more pixels than this in all, its canvas's size times its frames, is
// refused: every frame is laid out whole, some 250 megapixels a second here, so this takes about eight
// seconds. 10,000 one-pixel frames on a 10000 x 10000 screen would have taken half an hour.
inline constexpr long long MaxAnimationPixels = 2'000'000'000;

// A frame that says it lasts this long or less shows for DefaultFrameDuration, as web browsers show it:
// animated GIFs made for them often say 0 or 10 ms and mean "the usual".
inline constexpr std::chrono::milliseconds ShortestFrame{10};
inline constexpr std::chrono::milliseconds DefaultFrameDuration{100};

// One frame of a moving picture, as the display shows it, and how long it stays.
struct TimedFrame {
    PageBuffer pages{};
    std::chrono::milliseconds duration{};

    friend bool operator==(const TimedFrame&, const TimedFrame&) = default;
};

// How long a frame that says it lasts `declared` shows.
constexpr std::chrono::milliseconds ShownDuration(std::chrono::milliseconds declared) {
    return declared <= ShortestFrame ? DefaultFrameDuration : declared;
}

// The frames of a moving picture, one at a time and in order, made as they are asked for, so that an
// animation is never held whole. A still picture is an animation of one frame.
class FrameSource {
  public:
    virtual ~FrameSource() = default;
    // How many frames one pass holds (at least one).
    virtual std::size_t FrameCount() const = 0;
    // The next frame of this pass, or nothing after its last frame.
    virtual std::optional<TimedFrame> Next() = 0;
    // Back to the first frame, for another pass.
    virtual void Rewind() = 0;
};

}  // namespace lcd
