// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandRequest.h"

#include <utility>

namespace lcd {
namespace {

// Builds lcdctl's help from the command type's static Info: a usage line from the synopsis, a
// blank line, the summary, and an "Options:" section only when the command's option table has
// rows. A command with no options gets just the usage line and summary.
template <typename Command>
std::string HelpOf() {
    std::string help = "Usage: lcdctl " + std::string(Command::Info.synopsis) + "\n\n" +
                       std::string(Command::Info.summary) + "\n";
    if (const auto options = Command::Options(); !options.empty()) {
        help += "\nOptions:\n" + OptionsHelp(options);
    }
    return help;
}

// Compares `word` with each alternative's Info.word, in the variant's order, and emplaces a
// default-constructed alternative at the index that matches. That alternative carries the
// command's defaults. When no alternative matches, the optional stays empty.
template <std::size_t... I>
std::optional<CommandRequest> RequestForWord(std::string_view word, std::index_sequence<I...>) {
    std::optional<CommandRequest> request;
    ((std::variant_alternative_t<I, CommandRequest>::Info.word == word
          ? void(request.emplace(std::in_place_index<I>))
          : void()),
     ...);
    return request;
}

template <std::size_t... I>
std::vector<const CommandInfo*> Infos(std::index_sequence<I...>) {
    // Pointers to the static Info of every alternative, in the variant's order; they stay valid
    // for the program's whole run.
    return {&std::variant_alternative_t<I, CommandRequest>::Info...};
}

// One index per alternative of CommandRequest, so a type added to the variant joins both lookups
// above with no other change.
constexpr auto Indices = std::make_index_sequence<std::variant_size_v<CommandRequest>>();

}  // namespace

std::vector<const CommandInfo*> CommandInfos() {
    return Infos(Indices);
}

const CommandInfo& InfoOf(const CommandRequest& request) {
    // Returns a reference to the static Info of whichever alternative the request holds at the
    // moment.
    return std::visit([](const auto& command) -> const CommandInfo& { return command.Info; }, request);
}

std::optional<CommandRequest> RequestFor(std::string_view word) {
    return RequestForWord(word, Indices);
}

std::string Parse(CommandRequest& request, Arguments arguments) {
    return std::visit([&](auto& command) { return command.Parse(arguments); }, request);
}

void Prepare(CommandRequest& request, Preparation& preparation) {
    std::visit(
        [&](auto& command) {
            // Checked at compile time: a command type without a Prepare member is left as it is,
            // with nothing read.
            if constexpr (requires { command.Prepare(preparation); }) {
                command.Prepare(preparation);
            }
        },
        request);
}

std::uint64_t ExpectedPortWrites(const CommandRequest& request) {
    return std::visit([](const auto& command) { return command.ExpectedPortWrites(); }, request);
}

std::string Progress(const CommandRequest& request, const CommandState& state) {
    return std::visit(
        [&](const auto& command) {
            // A command type without a Progress member yields an empty string, which the header
            // treats as a command that does not say.
            if constexpr (requires { command.Progress(state); }) {
                return command.Progress(state);
            } else {
                return std::string();
            }
        },
        request);
}

std::string CommandHelp(std::string_view word) {
    const std::optional<CommandRequest> request = RequestFor(word);
    if (!request) {
        return {};
    }
    // decay_t strips the const reference from the visited alternative, so HelpOf gets the bare
    // command type whose static Info and Options it reads.
    return std::visit([](const auto& command) { return HelpOf<std::decay_t<decltype(command)>>(); },
                      *request);
}

}  // namespace lcd
