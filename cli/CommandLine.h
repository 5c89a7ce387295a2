// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ConvertCommand.h"
#include "FaultsCommand.h"
#include "FontCommand.h"
#include "module/WiringFault.h"
#include "port/Transports.h"
#include "session/CommandRequest.h"

namespace lcd::cli {

// lcdctl's own commands, which run without a session: they touch no port.
using OwnCommand = std::variant<FaultsCommand, ConvertCommand, FontCommand>;

// What one run of lcdctl does: either the session's commands in order on one port (a replay stands alone
// among them, on the virtual module only), or one of lcdctl's own, or a help text.
struct Plan {
    // Help asked for: lcdctl's whole usage (empty word) or one command's.
    std::optional<std::string> helpFor;
    PortRequest port;
    std::string delayText = "1";
    std::string imagePath;
    std::string tracePath;
    WiringFault wiringFault = CorrectWiring;  // --wiring-fault NAME, on the virtual module alone
    // --strict: a broken timing limit fails the run, and in a replay an unknown instruction or a capture
    // without a sample rate
    bool strict = false;
    std::vector<CommandRequest> commands;
    std::optional<OwnCommand> own;

    bool IsReplay() const {
        return commands.size() == 1 && std::holds_alternative<ReplayCommand>(commands[0]);
    }
};

// A plan, or the one-line reason the command line is wrong (error is then not empty).
struct ParseResult {
    Plan plan;
    std::string error;
};

// Reads the arguments after the program name. Nothing is checked that needs the system (files, the
// Delay's value): only the shape of the command line. An option given twice takes its last value.
ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

// lcdctl's whole usage, made from the commands' rows.
std::string UsageText();

// What `lcdctl help WORD` and `lcdctl WORD --help` print; empty for a word that names no command.
std::string HelpText(std::string_view word);

// Every command's names and help, the session's and lcdctl's own, in the usage's order.
std::vector<const CommandInfo*> EveryCommand();

// lcdctl's options for the whole run, and what they fill in. --wiring-fault is checked once the port is
// known, so its name waits here.
struct RunOptions {
    Plan& plan;
    std::string faultName;
};
// The options before the first command.
extern const std::array<OptionRow<RunOptions>, 6> GlobalOptions;
// The options that say what a run leaves behind, after a command that stands alone (replay).
extern const std::array<OptionRow<RunOptions>, 4> AfterStandAloneOptions;

}  // namespace lcd::cli
