// SPDX-License-Identifier: GPL-3.0-or-later
#include "WriteTextCommand.h"

#include <array>

#include "commands/Commands.h"
#include "text/TextEncoding.h"
#include "text/TextOutput.h"

namespace lcd {
namespace {

const std::array<OptionRow<WriteTextCommand>, 1> TextOptions{{
    {"--small", "", "the small 5 x 7 font",
     [](WriteTextCommand& command, std::string_view) {
         command.smallFont = true;
         return std::string();
     }},
}};

}  // namespace

std::span<const OptionRow<WriteTextCommand>> WriteTextCommand::Options() {
    return TextOptions;
}

std::string WriteTextCommand::Parse(Arguments arguments) {
    std::vector<std::string> rest;
    std::string error = ParseOptions(Info.word, arguments, Options(), OptionOrder::First, *this, rest);
    lines = std::move(rest);
    linesFromInput = lines.empty();
    return error;
}

void WriteTextCommand::Prepare(Preparation& preparation) {
    if (linesFromInput) {
        lines = preparation.InputLines();
        return;
    }
    if (lines.size() > DisplayTextLines) {
        preparation.Warn("the display has 8 text lines; the lines after the eighth are ignored");
        lines.resize(DisplayTextLines);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const std::size_t drawn = DrawnPart(lines[i]).size(); drawn < lines[i].size()) {
            preparation.Warn("line " + std::to_string(i + 1) + " is longer than the " +
                             std::to_string(MaxTextLength) +
                             " characters a line can hold; the rest of it is ignored");
            lines[i].resize(drawn);
        }
    }
}

void WriteTextCommand::Run(CommandContext& context) const {
    WriteText(context.bus, lines, smallFont);
}

}  // namespace lcd
