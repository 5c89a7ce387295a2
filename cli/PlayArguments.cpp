/*
 * Reads the play command's arguments, including the converter's picture options that other
 * commands share, and writes the one-line play summary. ParsePlay walks the arguments once. It
 * offers each one first to ParsePictureOption, then to its own options, and takes the one
 * remaining non-option as FILE. Both parsers move the shared index on themselves when an option's
 * value is the next argument. Numbers go through NumberIn, which accepts only the whole text
 * within a closed range, and named values go through Choose. Each failure becomes one message, and
 * the parse stops at the first.
 */
#include "PlayArguments.h"

#include <charconv>
#include <cmath>
#include <iomanip>
#include <locale>
#include <optional>
#include <sstream>

namespace lcd::cli {
namespace {

using Arguments = std::span<const std::string>;

// The caps for --fps and --loop; the error messages in ParsePlay quote the same figures, so they
// change together.
constexpr double MaxFramesPerSecond = 1000;
constexpr unsigned MaxLoops = 1'000'000;

// Matches '--fit' and '--fit=...' but not '--fitness'.
bool IsOption(const std::string& argument, std::string_view name) {
    return argument == name ||
           (argument.starts_with(name) && argument.size() > name.size() && argument[name.size()] == '=');
}

// The value after '=' in the same argument, or the next argument; nothing when there is none.
std::optional<std::string> ValueOf(Arguments arguments, std::size_t& i, std::string_view name) {
    // Precondition: IsOption matched, so a longer argument has '=' just after the name. '--fps=30'
    // gives '30'; '--fps=' gives an empty value, which NumberIn or Choose then refuses. Otherwise
    // the next argument is taken whatever it is, even '--full', and i moves past it so the
    // caller's loop skips it.
    if (arguments[i].size() > name.size()) {
        return arguments[i].substr(name.size() + 1);
    }
    if (i + 1 == arguments.size()) {
        return std::nullopt;
    }
    return arguments[++i];
}

template <typename Number>
std::optional<Number> NumberIn(const std::string& text, Number low, Number high) {
    Number value{};
    // from_chars reads no leading spaces or '+', and no '-' for an unsigned type. The whole text
    // must be consumed, so '12x' fails. The comparisons are negated so that a NaN parsed from
    // 'nan' fails both of them, and 'inf' fails the upper bound.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !(value >= low) ||
        !(value <= high)) {
        return std::nullopt;
    }
    return value;
}

template <typename Option>
std::string Choose(std::string_view name, const std::string& value, Option& target) {
    // An empty string means success; the callers test for that.
    if (const std::optional<Option> chosen = ParseOption<Option>(value)) {
        target = *chosen;
        return {};
    }
    return std::string(name) + " takes " + OptionChoices<Option>() + ", not '" + value + "'";
}

}  // namespace

bool ParsePictureOption(Arguments arguments, std::size_t& i, PictureOptions& options, std::string& error) {
    const std::string& argument = arguments[i];
    // --invert is the one picture option that takes no value.
    if (argument == "--invert") {
        options.tone.invert = true;
        return true;
    }
    for (const std::string_view name : {"--fit", "--dither", "--threshold", "--rotate", "--flip"}) {
        if (!IsOption(argument, name)) {
            continue;
        }
        const std::optional<std::string> value = ValueOf(arguments, i, name);
        if (!value) {
            error = std::string(name) + " needs a value";
        } else if (name == "--fit") {
            error = Choose(name, *value, options.geometry.fit);
        } else if (name == "--dither") {
            error = Choose(name, *value, options.tone.dither);
        } else if (name == "--rotate") {
            error = Choose(name, *value, options.geometry.rotation);
        } else if (name == "--flip") {
            error = Choose(name, *value, options.geometry.flip);
        } else if (const std::optional<int> threshold = NumberIn(*value, 0, 255)) {
            options.tone.threshold = *threshold;
        } else {
            error = "--threshold needs a whole number from 0 to 255, not '" + *value + "'";
        }
        // Returns true even on error, so the caller knows the argument belonged here and reports
        // the error instead of trying its own options.
        return true;
    }
    return false;
}

std::string ParsePlay(Arguments arguments, CommandRequest& request) {
    request.kind = CommandKind::PlayAnimation;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::string error;
        // Picture options are tried before play's own, so they may come before or after FILE.
        if (ParsePictureOption(arguments, i, request.pictureOptions, error)) {
            if (!error.empty()) {
                return "play " + error;
            }
        } else if (argument == "--full") {
            request.play.wholeFrames = true;
        } else if (IsOption(argument, "--fps")) {
            const std::optional<std::string> value = ValueOf(arguments, i, "--fps");
            const std::optional<double> fps =
                value ? NumberIn(*value, 0.0, MaxFramesPerSecond) : std::nullopt;
            // Zero passes the range check but would make an endless frame time, so it is refused
            // on its own. value_or('') quotes nothing when the value is missing.
            if (!fps || *fps == 0) {
                return "play --fps needs a number of frames a second above 0 and up to 1000, not '" +
                       value.value_or("") + "'";
            }
            // Example: 30 fps gives 33333333 ns; 1000 fps gives 1000000 ns.
            request.play.frameDuration = std::chrono::nanoseconds(std::llround(1e9 / *fps));
        } else if (IsOption(argument, "--loop")) {
            const std::optional<std::string> value = ValueOf(arguments, i, "--loop");
            const std::optional<unsigned> loops = value ? NumberIn(*value, 0U, MaxLoops) : std::nullopt;
            if (!loops) {
                return "play --loop needs a whole number of passes from 0 (until stopped) to 1000000, not '" +
                       value.value_or("") + "'";
            }
            // 0 means play until stopped, as the message says.
            request.play.loops = *loops;
        } else if (argument.starts_with("-") && argument.size() > 1) {
            return "play has no option '" + argument + "'";
        } else if (argument.empty()) {
            return "play needs a FILE";
        } else if (!request.file.empty()) {
            return "play takes one FILE, but got '" + argument + "'";
        } else {
            request.file = argument;
        }
    }
    // Options alone, with no FILE, fail here.
    return request.file.empty() ? "play needs a FILE" : std::string();
}

std::string PlaySummaryLine(const PlayReport& report) {
    // Milliseconds a frame times frames gives total milliseconds; dividing by 10 and by the
    // seconds gives a percentage (ms / 1000 / s * 100). Example: 20 ms, 30 frames, 2 s gives 600
    // ms of 2000, so 30.0 %. With no seconds the result is 0, which avoids dividing by zero.
    const double busy = report.seconds > 0 ? report.sendingMsPerFrame *
                                                 static_cast<double>(report.framesSent) / 10 / report.seconds
                                           : 0;
    std::ostringstream line;
    // The classic locale keeps '.' as the decimal point and adds no digit grouping, whatever the
    // global locale is.
    line.imbue(std::locale::classic());
    // setprecision holds until it is changed: port writes and the busy share get one decimal,
    // while frames a second and ms a frame get two.
    line << std::fixed << "play: " << report.framesSent << (report.framesSent == 1 ? " frame" : " frames")
         << " sent, " << report.framesDropped << " dropped, " << std::setprecision(1)
         << report.portWritesPerFrame << " port writes a frame, " << std::setprecision(2)
         << report.framesPerSecond << " frames a second; sending took " << report.sendingMsPerFrame
         << " ms a frame, " << std::setprecision(1) << busy << " % of the play";
    return line.str();
}

}  // namespace lcd::cli
