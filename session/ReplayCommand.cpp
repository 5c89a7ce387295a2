// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplayCommand.h"

#include <array>

#include "capture/CaptureError.h"
#include "capture/InputFormat.h"
#include "module/ModuleModel.h"
#include "session/RunReport.h"

namespace lcd {
namespace {

// Checks the shape of the value; whether the capture has those channels, or libsigrok that format, only
// reading it tells.
template <typename Parse>
std::string Checked(std::string_view option, std::string_view value, Parse parse) {
    // An empty value is refused before parse runs.
    if (value.empty()) {
        return "replay " + std::string(option) + " needs a value";
    }
    // Only a CaptureError becomes a message; any other exception leaves Checked and reaches its
    // caller.
    try {
        parse();
    } catch (const CaptureError& error) {
        return "replay " + std::string(option) + ": " + error.what();
    }
    // An empty string means the value was accepted.
    return {};
}

// Each row gives the option, its value's name, its help and a handler that returns an error
// message, or an empty string when the value was taken.
const std::array<OptionRow<ReplayCommand>, 3> ReplayOptionRows{{
    {"--channels", "MAP",
     "the capture's channels carrying the signals, e.g. D0=LA0,...,E=LA8,DI=LA9\n"
     "(RS for DI); unmapped signals are looked for by their own names",
     [](ReplayCommand& command, std::string_view value) {
         // The map is stored only when ParseChannelMap returns; when it throws, replay.channels
         // keeps what it held.
         return Checked("--channels", value, [&] { command.replay.channels = ParseChannelMap(value); });
     }},
    {"--cs", "active-high|active-low",
     "how the chip selects select (default active-high; CS1B/CS2B: active-low)",
     [](ReplayCommand& command, std::string_view value) {
         // Only these two exact spellings are accepted.
         if (value != "active-high" && value != "active-low") {
             return "replay --cs takes active-high or active-low, not '" + std::string(value) + "'";
         }
         command.replay.selects =
             value == "active-high" ? SelectPolarity::ActiveHigh : SelectPolarity::ActiveLow;
         return std::string();
     }},
    {"--format", "FMT", "a format libsigrok cannot tell by content, e.g. csv:samplerate=1M",
     [](ReplayCommand& command, std::string_view value) {
         return Checked("--format", value, [&] {
             // The value is parsed only to check it, before anything is stored: a rejected format
             // leaves inputFormat as it was, and an accepted one is kept as the raw text.
             ParseInputFormat(value);
             command.replay.inputFormat = std::string(value);
         });
     }},
}};

}  // namespace

std::span<const OptionRow<ReplayCommand>> ReplayCommand::Options() {
    return ReplayOptionRows;
}

std::string ReplayCommand::Parse(Arguments arguments) {
    std::vector<std::string> files;
    // OptionOrder::Anywhere lets options come before or after the capture's path; every word that
    // is not an option lands in files.
    if (std::string error =
            ParseOptions(Info.word, arguments, Options(), OptionOrder::Anywhere, *this, files);
        !error.empty()) {
        return error;
    }
    if (files.empty()) {
        return "replay needs a CAPTURE file";
    }
    // An explicit empty argument gets its own message rather than being taken for a path.
    if (files.front().empty()) {
        return "replay needs a CAPTURE file, not ''";
    }
    if (files.size() > 1) {
        return "replay takes one CAPTURE, but got a second, '" + files[1] + "'";
    }
    file = files.front();
    return {};
}

void ReplayCommand::Run(CommandContext& context) const {
    // Snapshots taken before and after the replay let AddModuleFindings compare what the module
    // held with what the capture left in it.
    const ModuleSnapshot before = context.module.Snapshot();
    CaptureSummary summary = ReplayCapture(file, replay, context.capture, context.stop);
    AddModuleFindings(summary, before, context.module.Snapshot());
    // The summary is stored only when ReplayCapture returns, so a stop or a failure leaves
    // report.capture empty.
    context.report.capture = std::move(summary);
}

void ReplayCommand::Summarize(RunReport& report, const CommandState& /*state*/) const {
    // Session::Run sets timingVerdict before it calls Summarize, so clearing it here removes the
    // verdict from a replay's report.
    report.timingVerdict.clear();
}

}  // namespace lcd
