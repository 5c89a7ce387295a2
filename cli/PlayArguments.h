#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "drawing/PictureOptions.h"
#include "session/CommandRequest.h"
#include "session/RunReport.h"

namespace lcd::cli {

// The picture converter's options, as every command that converts a picture takes them:
//   --fit contain|cover|stretch|none  --dither none|floyd-steinberg|atkinson|bayer  --threshold N (0-255)
//   --invert  --rotate 0|90|180|270  --flip none|h|v
// Each takes its value as the next argument or after '='. When arguments[i] is one of them, reads it (and
// its value, moving i on), sets it in options and returns true; error then says what is wrong with it, if
// anything. Returns false for any other argument.
bool ParsePictureOption(std::span<const std::string> arguments, std::size_t& i, PictureOptions& options,
                        std::string& error);

// play FILE [--fps N] [--loop N] [--full] [picture options], the options before or after FILE. Fills the
// request; returns the one-line reason when the arguments are wrong, nothing otherwise.
std::string ParsePlay(std::span<const std::string> arguments, CommandRequest& request);

// What a play did, on one line: "play: 30 frames sent, 2 dropped, 612.4 port writes a frame, ...".
std::string PlaySummaryLine(const PlayReport& report);

}  // namespace lcd::cli
