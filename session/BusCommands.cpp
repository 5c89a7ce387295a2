// SPDX-License-Identifier: GPL-3.0-or-later
#include "BusCommands.h"

#include "commands/Commands.h"

namespace lcd {

std::string NoArguments(std::string_view command, Arguments arguments) {
    // Only the first extra argument is named: "init foo bar" gives "init takes no arguments, but
    // got 'foo'".
    return arguments.empty()
               ? std::string()
               : std::string(command) + " takes no arguments, but got '" + arguments.front() + "'";
}

std::string InitializeLCDCommand::Parse(Arguments arguments) {
    // Info.word names the command as lcdctl's "init", not "Initialize LCD".
    return NoArguments(Info.word, arguments);
}

std::uint64_t InitializeLCDCommand::ExpectedPortWrites() const {
    // The count for the progress bar comes from InitLCDSteps, not from running the body.
    return InitLCDSteps();
}

void InitializeLCDCommand::Run(CommandContext& context) const {
    // Of the context, this command uses only the bus, as do the other two commands here.
    InitLCD(context.bus);
}

std::string ClearDisplayCommand::Parse(Arguments arguments) {
    return NoArguments(Info.word, arguments);
}

std::uint64_t ClearDisplayCommand::ExpectedPortWrites() const {
    return ClearDisplaySteps();
}

void ClearDisplayCommand::Run(CommandContext& context) const {
    ClearDisplay(context.bus);
}

std::string DrawPictureCommand::Parse(Arguments arguments) {
    return NoArguments(Info.word, arguments);
}

std::uint64_t DrawPictureCommand::ExpectedPortWrites() const {
    // The picture is counted as WholeScreenSteps.
    return WholeScreenSteps();
}

void DrawPictureCommand::Run(CommandContext& context) const {
    DrawPicture(context.bus);
}

}  // namespace lcd
