// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The pieces of the C array files' text (picture/CArrayFormat.cpp) that a compressed animation's text
// (picture/CompressedAnimation.cpp) is made of too.

#include <span>
#include <string>

#include "bus/PageBuffer.h"
#include "picture/FrameSource.h"
#include "picture/PictureOptions.h"

namespace lcd {

// A picture's pages, each after a comment naming it.
void AppendPages(std::string& out, const PageBuffer& pages, CanvasSize size, const std::string& indent);

// The start of an array's definition, "static const uint8_t logo[1024] PROGMEM = {".
std::string ArrayStart(const std::string& type, const std::string& declarator, bool progmem, bool header);

// What a picture is, for the comment above its array: "128 x 64 KS0108 picture".
std::string Described(CanvasSize size, const std::string& what);

// NAME_width and NAME_height.
std::string SizeConstants(CanvasSize size, const std::string& name, bool header);

// NAME_ms[FRAMES], how long each frame shows.
std::string DurationsArray(std::span<const TimedFrame> frames, const std::string& name, bool progmem,
                           bool header);

// The definitions of a moving picture as its first frame and the runs of bytes each later frame changes, with
// the routines that play them into a buffer or send them (picture/CompressedAnimation.cpp).
std::string CompressedAnimationDefinitions(std::span<const TimedFrame> frames, const std::string& name,
                                           bool progmem, bool header);

}  // namespace lcd
