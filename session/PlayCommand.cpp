// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayCommand.h"

#include <charconv>
#include <cmath>

#include "bus/StopSignal.h"
#include "files/VisibleText.h"
#include "session/CommandState.h"
#include "session/PictureArguments.h"
#include "session/PlaySummary.h"
#include "session/RunReport.h"

namespace lcd {
namespace {

// Upper bounds on --fps and --loop, also named in their error messages.
constexpr double MaxFramesPerSecond = 1000;
constexpr unsigned MaxLoops = 1'000'000;

// Frames a second above 0 and up to 1000, fractions allowed (0.5: one frame every two seconds).
std::string ParseFramesPerSecond(std::string_view value, PlaySettings& play) {
    double fps = 0;
    // The whole value must parse as a double. Writing !(fps > 0) refuses zero, negatives and NaN
    // in one test.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), fps);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || !(fps > 0) ||
        !(fps <= MaxFramesPerSecond)) {
        return "play --fps needs a number of frames a second above 0 and up to 1000, not '" +
               VisibleText(value) + "'";
    }
    // The duration is rounded to the nearest nanosecond: 3 fps gives 333333333 ns, 0.5 gives 2 s
    // and 1000 gives 1 ms.
    play.frameDuration = std::chrono::nanoseconds(std::llround(1e9 / fps));
    return {};
}

std::string ParseLoops(std::string_view value, PlaySettings& play) {
    // Zero passes, and the help text gives it as playing until stopped; anything above a million
    // is refused.
    const std::optional<unsigned> loops = WholeNumber(value);
    if (!loops || *loops > MaxLoops) {
        return "play --loop needs a whole number of passes from 0 (until stopped) to 1000000, not '" +
               VisibleText(value) + "'";
    }
    play.loops = *loops;
    return {};
}

std::vector<OptionRow<PlayCommand>> PlayOptionRows() {
    std::vector<OptionRow<PlayCommand>> rows{
        {"--fps", "N", "every frame 1/N s instead (N up to 1000, decimals allowed)",
         [](PlayCommand& command, std::string_view value) {
             return ParseFramesPerSecond(value, command.play);
         }},
        {"--loop", "N", "N passes (default 1); 0 plays until Ctrl-C",
         [](PlayCommand& command, std::string_view value) { return ParseLoops(value, command.play); }},
        {"--full", "", "every frame sent whole, to compare",
         [](PlayCommand& command, std::string_view) {
             command.play.wholeFrames = true;
             return std::string();
         }},
    };
    // The picture options are appended after play's own three rows, so help lists --fps, --loop
    // and --full first.
    for (const OptionRow<PlayCommand>& row : PictureOptionRows<PlayCommand>()) {
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

std::span<const OptionRow<PlayCommand>> PlayCommand::Options() {
    // The table is built once, on the first call; the returned span views this static vector for
    // the rest of the run.
    static const std::vector<OptionRow<PlayCommand>> options = PlayOptionRows();
    return options;
}

std::string PlayCommand::Parse(Arguments arguments) {
    std::vector<std::string> files;
    // The 1 and "a FILE" go to ParseOptionsAndFiles with the option table; front() is reached only
    // after it reports no error.
    if (std::string error = ParseOptionsAndFiles(Info.word, arguments, Options(), *this, 1, "a FILE", files);
        !error.empty()) {
        return error;
    }
    file = files.front();
    return {};
}

void PlayCommand::Prepare(Preparation& preparation) {
    // What the face read and decoded is kept, so Run sends those bytes instead of reading the file
    // again.
    animation = preparation.ReadPictureToPlay(file, picture);
}

void PlayCommand::Run(CommandContext& context) const {
    // With no prepared animation, the file is read here, on the command thread, when the run
    // starts.
    const std::shared_ptr<const PictureFileBytes> read =
        animation ? animation : std::make_shared<const PictureFileBytes>(ReadPlayedFile(file));
    PictureFrames frames(read, picture);
    // Checked once the frames are set up, so a stop asked for during reading ends the run before
    // any frame is sent.
    context.stop.ThrowIfRequested();
    PlayFrames(context.bus, frames, play, context.state.clock, context.stop, context.state.playProgress);
}

void PlayCommand::Summarize(RunReport& report, const CommandState& state) const {
    const PlayProgress& progress = state.playProgress;
    PlayReport figures;
    figures.framesSent = progress.framesSent;
    figures.framesDropped = progress.framesDropped;
    // Figures start from the progress counters, so a play stopped early still reports what it
    // sent.
    figures.seconds = static_cast<double>(progress.elapsedNs) / 1e9;
    // The rates are only computed when a frame was sent, so nothing is divided by zero. Example:
    // 120 frames, 48000 port writes and 4 s give 400 writes a frame and 30 frames a second.
    if (figures.framesSent > 0) {
        const auto sent = static_cast<double>(figures.framesSent);
        figures.portWritesPerFrame = static_cast<double>(report.portWrites) / sent;
        figures.sendingMsPerFrame = static_cast<double>(progress.sendingNs) / 1e6 / sent;
        figures.framesPerSecond = figures.seconds > 0 ? sent / figures.seconds : 0;
    }
    report.play = figures;
}

std::string PlayCommand::Progress(const CommandState& state) {
    const std::uint64_t sent = state.playProgress.framesSent;
    const std::uint64_t dropped = state.playProgress.framesDropped;
    // Stays empty until a frame has been sent or dropped.
    return sent + dropped == 0 ? std::string() : PlayProgressLine(sent, dropped);
}

}  // namespace lcd
