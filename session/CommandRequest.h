// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The commands' table: one entry for each command a session runs, whose row is its own type
// (session/Command.h). The faces fill in a command's request and dispatch through these functions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "session/BusCommands.h"
#include "session/PlayCommand.h"
#include "session/ReplayCommand.h"
#include "session/ShowBMPCommand.h"
#include "session/ShowPictureCommand.h"
#include "session/TestCommand.h"
#include "session/VerifyCommand.h"
#include "session/WiringCheckCommand.h"
#include "session/WriteTextCommand.h"

namespace lcd {

using CommandRequest = std::variant<InitializeLCDCommand, ClearDisplayCommand, WriteTextCommand,
                                    DrawPictureCommand, ShowBMPCommand, ShowPictureCommand, TestCommand,
                                    WiringCheckCommand, VerifyCommand, PlayCommand, ReplayCommand>;

// Every command's names and help, in the table's order.
std::vector<const CommandInfo*> CommandInfos();
const CommandInfo& InfoOf(const CommandRequest& request);

// A request for the command lcdctl calls `word`, with its defaults; nothing when no command is so called.
std::optional<CommandRequest> RequestFor(std::string_view word);

// The command's own arguments on lcdctl's command line, after its word; returns what is wrong, or empty.
std::string Parse(CommandRequest& request, Arguments arguments);
// What the command reads before anything is written, for the face that offers it; throws what reading
// throws.
void Prepare(CommandRequest& request, Preparation& preparation);
std::uint64_t ExpectedPortWrites(const CommandRequest& request);
// How far a running command is, as a face shows it; empty for a command that does not say.
std::string Progress(const CommandRequest& request, const CommandState& state);
// lcdctl's help for the command named `word`: its synopsis, what it does and its options; empty when no
// command is so called.
std::string CommandHelp(std::string_view word);

}  // namespace lcd
