// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include <algorithm>
#include <array>
#include <span>

#include "files/VisibleText.h"
#include "picture/PictureFormats.h"

namespace lcd::cli {
namespace {

std::string TakeImage(RunOptions& options, std::string_view value) {
    // Only the name's shape is checked here, by its extension; the file itself is not touched.
    if (value.empty()) {
        return "--image needs a value";
    }
    // A wrong name is a mistake of the command line, found before anything is sent.
    if (PictureFormatFor(value) == nullptr) {
        // The given name is quoted through VisibleText in the message.
        return "--image FILE must end in one of " + PictureFileExtensions() + ", not '" + VisibleText(value) +
               "'";
    }
    options.plan.imagePath = std::string(value);
    return {};
}

std::string TakeTrace(RunOptions& options, std::string_view value) {
    // Only an empty value is refused; the path's extension is not checked.
    if (value.empty()) {
        return "--trace needs a value";
    }
    options.plan.tracePath = std::string(value);
    return {};
}

std::string TakeFault(RunOptions& options, std::string_view value) {
    if (value.empty()) {
        return "--wiring-fault needs a value";
    }
    // Only the name is kept here: ParseWiringFault checks it after parsing, because its check
    // needs the port, which --port may set after it.
    options.faultName = std::string(value);
    return {};
}

// The options that say what a run leaves behind; a command that stands alone takes them after it.
const OptionRow<RunOptions> ImageOption{
    "--image", "FILE",
    "after the last command, the virtual module's picture, 128 x 64, in the format\n"
    "FILE's extension names (picture formats, below)",
    &TakeImage};
const OptionRow<RunOptions> TraceOption{
    "--trace", "FILE.vcd", "the pins' steps of the whole run as a value change dump", &TakeTrace};
const OptionRow<RunOptions> FaultOption{
    "--wiring-fault", "NAME",
    "with --port none: the virtual module is wired with this one fault (d3-low, d2-d5,\n"
    "cs-swapped, ...; none for the correct wiring), to see what a miswired module shows",
    &TakeFault};
// An empty value column makes this row a flag: "--strict=..." is refused in ParseStandAlone, and
// no following argument is taken.
const OptionRow<RunOptions> StrictOption{
    "--strict", "",
    "exit 4 when a timing limit broke; after replay also when an unknown instruction\n"
    "was latched or the capture gives no sample rate to check the timing by",
    [](RunOptions& options, std::string_view) {
        options.plan.strict = true;
        return std::string();
    }};

}  // namespace

// The four shared rows are reused from the anonymous namespace; only --port and --delay are
// global-only.
const std::array<OptionRow<RunOptions>, 6> GlobalOptions{{
    {"--port", "PORT", "how the module is reached (below; default auto)",
     [](RunOptions& options, std::string_view value) {
         std::string error;
         if (value.empty()) {
             return std::string("--port needs a value");
         }
         // ParsePortRequest fills error when it fails, so an empty return means the port was
         // accepted.
         if (const std::optional<PortRequest> wanted = ParsePortRequest(value, error)) {
             options.plan.port = *wanted;
         }
         return error;
     }},
    {"--delay", "TEXT", "microseconds waited before every step of the pins, a whole number (default 1)",
     [](RunOptions& options, std::string_view value) {
         // The text is stored as given; whether it is a whole number is not checked here.
         options.plan.delayText = std::string(value);
         return std::string();
     }},
    ImageOption,
    TraceOption,
    FaultOption,
    StrictOption,
}};

const std::array<OptionRow<RunOptions>, 4> AfterStandAloneOptions{{
    ImageOption,
    TraceOption,
    FaultOption,
    StrictOption,
}};

namespace {

std::string CommandWords() {
    // "help" is appended by hand because it has no CommandInfo.
    std::string words;
    for (const CommandInfo* info : EveryCommand()) {
        words += (words.empty() ? "" : ", ") + std::string(info->word);
    }
    return "commands: " + words + ", help";
}

template <std::size_t... I>
std::optional<OwnCommand> OwnCommandFor(std::string_view word, std::index_sequence<I...>) {
    std::optional<OwnCommand> command;
    ((std::variant_alternative_t<I, OwnCommand>::Info.word == word
          ? void(command.emplace(std::in_place_index<I>))
          : void()),
     ...);
    return command;
}

std::optional<OwnCommand> OwnCommandFor(std::string_view word) {
    return OwnCommandFor(word, std::make_index_sequence<std::variant_size_v<OwnCommand>>());
}

// A linear search over EveryCommand; an unknown word gives nullptr.
const CommandInfo* InfoFor(std::string_view word) {
    for (const CommandInfo* info : EveryCommand()) {
        if (info->word == word) {
            return info;
        }
    }
    return nullptr;
}

// True when a command's arguments ask for its help: --help or -h before a lone --.
bool AsksForHelp(Arguments arguments) {
    for (const std::string& argument : arguments) {
        // Arguments after a lone -- belong to the command, so a --help there is not a request for
        // help.
        if (argument == "--") {
            return false;
        }
        if (argument == "--help" || argument == "-h") {
            return true;
        }
    }
    return false;
}

std::string ParseWiringFault(const std::string& name, Plan& plan) {
    // An empty name means --wiring-fault was not given, and the plan keeps CorrectWiring.
    if (name.empty()) {
        return {};
    }
    const std::optional<WiringFault> fault = ParseFault(name);
    if (!fault) {
        return "--wiring-fault takes a fault name such as d3-low, d2-d5 or cs-swapped (lcdctl faults lists "
               "them), not '" +
               name + "'";
    }
    // The name is checked before the port, so a bad name is reported even without --port none.
    if (!plan.port.OpensNothing()) {
        return "--wiring-fault miswires the virtual module only, and needs --port none";
    }
    plan.wiringFault = *fault;
    return {};
}

// A command that stands alone, first on the line: lcdctl's own, or the session's (a replay), whose
// arguments may hold, anywhere before a lone --, the options that say what the run leaves behind.
std::string ParseStandAlone(const CommandInfo& info, Arguments arguments, RunOptions& options) {
    Plan& plan = options.plan;
    // One of lcdctl's own commands parses all of its arguments itself; plan.own is set even when
    // it returns an error.
    if (std::optional<OwnCommand> own = OwnCommandFor(info.word)) {
        std::string error = std::visit([&](auto& command) { return command.Parse(arguments); }, *own);
        plan.own = std::move(*own);
        return error;
    }
    std::vector<std::string> commandArguments;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The lone -- is kept along with everything after it, so the command's own parser sees it.
        if (argument == "--") {
            commandArguments.insert(commandArguments.end(),
                                    arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
            break;
        }
        const auto row = std::find_if(AfterStandAloneOptions.begin(), AfterStandAloneOptions.end(),
                                      [&](const OptionRow<RunOptions>& option) {
                                          // Both "--image FILE" and "--image=FILE" match; the "="
                                          // keeps an argument such as "--imagex" from matching.
                                          return argument == option.name ||
                                                 argument.starts_with(std::string(option.name) + "=");
                                      });
        if (row == AfterStandAloneOptions.end()) {
            commandArguments.push_back(argument);
            continue;
        }
        std::string_view value;
        // A flag given with "=", as in --strict=1, is refused.
        if (argument != row->name && row->value.empty()) {
            return std::string(info.word) + " " + std::string(row->name) + " takes no value";
        }
        if (argument != row->name) {
            value = std::string_view(argument).substr(row->name.size() + 1);
        } else if (!row->value.empty()) {
            // A valued option as the last argument has nothing left to take.
            if (i + 1 == arguments.size()) {
                return std::string(info.word) + " " + std::string(row->name) + " needs a value";
            }
            value = arguments[++i];
        }
        if (std::string error = row->apply(options, value); !error.empty()) {
            return std::string(info.word) + " " + error;
        }
    }
    // A stand-alone session command always runs on the port with no transport. No --port can
    // precede it, since it must come first on the line.
    plan.port = PortRequest{&NoTransportRow(), {}};
    plan.commands.push_back(*RequestFor(info.word));
    return Parse(plan.commands.back(), commandArguments);
}

}  // namespace

std::vector<const CommandInfo*> EveryCommand() {
    // The session's commands come first, then lcdctl's own three, which is the usage's order.
    std::vector<const CommandInfo*> infos = CommandInfos();
    infos.push_back(&FaultsCommand::Info);
    infos.push_back(&ConvertCommand::Info);
    infos.push_back(&FontCommand::Info);
    return infos;
}

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
    ParseResult result;
    Plan& plan = result.plan;
    // options refers to result.plan, so every option's handler fills the plan that is returned.
    RunOptions options{plan, {}};
    const Arguments all(arguments);
    std::size_t first = 0;
    // Leading arguments that start with '-' are run options, read up to the first command word.
    while (first < all.size() && all[first].starts_with("-")) {
        const std::string& argument = all[first];
        if (argument == "--help" || argument == "-h") {
            plan.helpFor = "";
            return result;
        }
        // The run's options, one at a time, up to the command's word.
        const auto row = std::find_if(GlobalOptions.begin(), GlobalOptions.end(), [&](const auto& option) {
            return argument == option.name || argument.starts_with(std::string(option.name) + "=");
        });
        if (row == GlobalOptions.end()) {
            result.error = "unknown option '" + argument + "'";
            return result;
        }
        const bool valueFollows = argument == row->name && !row->value.empty();
        // Each option goes to ParseOptions alone. "--port none" passes two arguments and
        // "--port=none" one; a valued option at the end passes only itself.
        const std::size_t end = std::min(all.size(), valueFollows ? first + 2 : first + 1);
        std::vector<std::string> rest;
        result.error = ParseOptions("", all.subspan(first, end - first),
                                    std::span<const OptionRow<RunOptions>>(GlobalOptions),
                                    OptionOrder::Anywhere, options, rest);
        if (!result.error.empty()) {
            return result;
        }
        first = end;
    }
    if (first == all.size()) {
        result.error = "no command given (" + CommandWords() + ")";
        return result;
    }
    const std::string& word = all[first];
    if (word == "help") {
        // Example: "help a b" is refused, naming b.
        if (first + 2 < all.size()) {
            result.error = "help takes at most one COMMAND, but got '" + all[first + 2] + "' too";
        } else if (first + 1 < all.size() && !InfoFor(all[first + 1])) {
            result.error = "help: unknown command '" + all[first + 1] + "' (" + CommandWords() + ")";
        } else {
            plan.helpFor = first + 1 < all.size() ? all[first + 1] : "";
        }
        return result;
    }
    const CommandInfo* info = InfoFor(word);
    // For a stand-alone command, a request for help wins, then a '+' is refused, then anything
    // placed before it. Its run options must come after it.
    if (info && info->standsAlone) {
        const Arguments rest = all.subspan(first + 1);
        if (AsksForHelp(rest)) {
            plan.helpFor = word;
            return result;
        }
        if (std::find(rest.begin(), rest.end(), "+") != rest.end()) {
            result.error = word + " stands alone, with no '+': lcdctl " + std::string(info->synopsis);
        } else if (first != 0) {
            result.error = word + " takes its options after it and touches no port: lcdctl " +
                           std::string(info->synopsis);
        } else {
            result.error = ParseStandAlone(*info, rest, options);
        }
        // The fault is checked last here, because the options after the command may set it.
        if (result.error.empty()) {
            result.error = ParseWiringFault(options.faultName, plan);
        }
        return result;
    }
    // For a chain, every run option came before the first word, so the fault can be checked before
    // the commands are parsed.
    if (result.error = ParseWiringFault(options.faultName, plan); !result.error.empty()) {
        return result;
    }
    // The bound i <= all.size() lets a trailing '+' start one more, empty segment, which is
    // refused. Example: "clear +" ends in the lone-'+' error, while a normal last segment sets i
    // past the end.
    for (std::size_t i = first; i <= all.size();) {
        std::size_t end = i;
        while (end < all.size() && all[end] != "+") {
            ++end;
        }
        if (end == i) {
            result.error = "a lone '+' must stand between two commands";
            return result;
        }
        const std::string& name = all[i];
        const Arguments rest = all.subspan(i + 1, end - i - 1);
        std::optional<CommandRequest> request = RequestFor(name);
        if (!request) {
            const CommandInfo* other = InfoFor(name);
            // A known stand-alone word, a word that looks like an option, and an unknown word each
            // get their own message.
            result.error = other ? name + " stands alone, with no '+': lcdctl " + std::string(other->synopsis)
                           : name.starts_with("-")
                               ? "unknown option '" + name + "'"
                               : "unknown command '" + name + "' (" + CommandWords() + ")";
            return result;
        }
        if (AsksForHelp(rest)) {
            // Commands already parsed are dropped, so only the help is left.
            plan.commands.clear();
            plan.helpFor = name;
            return result;
        }
        // A stand-alone command found in a chain, even after a '+', is refused.
        if (InfoOf(*request).standsAlone) {
            result.error =
                name + " stands alone, with no '+': lcdctl " + std::string(InfoOf(*request).synopsis);
            return result;
        }
        if (result.error = Parse(*request, rest); !result.error.empty()) {
            return result;
        }
        plan.commands.push_back(std::move(*request));
        i = end + 1;
    }
    return result;
}

}  // namespace lcd::cli
