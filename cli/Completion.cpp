// SPDX-License-Identifier: GPL-3.0-or-later
#include "Completion.h"

#include <set>
#include <sstream>

#include "CommandLine.h"
#include "module/WiringFault.h"
#include "port/Transports.h"

namespace lcd::cli {
namespace {

// Keeps only what completion needs from an option row: its name, and its value text (empty for a
// flag). ValueArms reads that text to choose how the value is completed.
struct Option {
    std::string name;
    std::string value;  // empty for a flag
};

// Copies each row's name and value in table order and drops the parser. The result has one type
// whatever the row's target, so the options of different command types can sit in one vector.
template <typename Target>
std::vector<Option> OptionsOf(std::span<const OptionRow<Target>> rows) {
    std::vector<Option> options;
    for (const OptionRow<Target>& row : rows) {
        options.push_back({std::string(row.name), std::string(row.value)});
    }
    return options;
}

// info points at a command type's static Info. options holds that type's rows, plus the
// after-stand-alone options for the commands that take them.
struct Command {
    const CommandInfo* info;
    std::vector<Option> options;
};

// The fold pushes one Command for each alternative of the variant, in alternative order. Each
// alternative must have a static Info and a static Options().
template <typename Variant, std::size_t... I>
void AddCommands(std::vector<Command>& commands, std::index_sequence<I...>) {
    ((commands.push_back({&std::variant_alternative_t<I, Variant>::Info,
                          OptionsOf(std::variant_alternative_t<I, Variant>::Options())})),
     ...);
}

// Lists every alternative of CommandRequest, then every alternative of OwnCommand. That order is
// the order of the words in first and of the case arms in the script.
std::vector<Command> Commands() {
    std::vector<Command> commands;
    AddCommands<CommandRequest>(commands, std::make_index_sequence<std::variant_size_v<CommandRequest>>());
    AddCommands<OwnCommand>(commands, std::make_index_sequence<std::variant_size_v<OwnCommand>>());
    for (Command& command : commands) {
        // Only a command that stands alone, and for whose word RequestFor yields a true value,
        // also gets the AfterStandAloneOptions rows appended to its own.
        if (command.info->standsAlone && RequestFor(command.info->word)) {
            for (const Option& option :
                 OptionsOf(std::span<const OptionRow<RunOptions>>(AfterStandAloneOptions))) {
                command.options.push_back(option);
            }
        }
    }
    return commands;
}

// Joins the words with single spaces and no leading space. An empty list gives an empty string.
std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

std::string Words(const std::vector<Option>& options) {
    std::vector<std::string> names;
    for (const Option& option : options) {
        names.push_back(option.name);
    }
    return Joined(names);
}

// "--port" offers each transport, by name and, for one that takes a device or an address, with the colon.
std::string PortWords() {
    // "auto" always comes first, ahead of every transport in table order.
    std::vector<std::string> words{"auto"};
    for (const TransportRow* row : TransportTable()) {
        words.emplace_back(row->name);
        // A form holding "[:" takes an optional suffix, so both the bare name and the name with a
        // colon are offered. For example, a row named x with form x[:DEV] adds "x x:".
        if (row->form.find("[:") != std::string_view::npos) {
            words.push_back(std::string(row->name) + ":");
        }
    }
    return Joined(words);
}

std::string FaultWords() {
    // "none" comes first, then each fault's name in the order AllFaults gives.
    std::vector<std::string> words{"none"};
    for (const WiringFault fault : AllFaults()) {
        words.push_back(FaultName(fault));
    }
    return Joined(words);
}

// The case arms that offer an option's value, one for each option that takes one.
std::string ValueArms(const std::vector<Option>& options) {
    std::ostringstream arms;
    // The first option of a name decides its arm. A later option with the same name is skipped
    // even if its value text differs, since a second case pattern for it would never match.
    std::set<std::string> done;
    // Options whose values can't be listed, such as font's --size PX and --chars RANGES, and
    // --frame N and --name NAME.
    std::vector<std::string> free;
    for (const Option& option : options) {
        // A flag takes no value, so it gets no arm.
        if (option.value.empty() || !done.insert(option.name).second) {
            continue;
        }
        if (option.name == "--port") {
            // When the first reply ends in a colon, such as "x:", nospace keeps the cursor against
            // it so the device or address can be typed straight after. Errors from compopt are
            // discarded.
            arms << "        --port)\n            COMPREPLY=($(compgen -W \"" << PortWords()
                 << "\" -- \"$cur\"))\n"
                 << "            [[ ${COMPREPLY[0]} == *: ]] && compopt -o nospace 2>/dev/null\n            "
                    "return ;;\n";
        } else if (option.name == "--wiring-fault") {
            arms << "        --wiring-fault) COMPREPLY=($(compgen -W \"" << FaultWords()
                 << "\" -- \"$cur\")); return ;;\n";
        } else if (option.value.starts_with("FILE")) {
            arms << "        " << option.name << ") _lcdctl_files \"$cur\"; return ;;\n";
        } else if (option.value.find('|') != std::string::npos) {
            std::string choices = option.value;
            for (char& c : choices) {
                c = c == '|' ? ' ' : c;
            }
            arms << "        " << option.name << ") COMPREPLY=($(compgen -W \"" << choices
                 << "\" -- \"$cur\")); return ;;\n";
        } else {
            free.push_back(option.name);
        }
    }
    std::string names;
    for (const std::string& name : free) {
        // The names are joined with " | " so they form one bash case pattern.
        names += (names.empty() ? "" : " | ") + name;
    }
    if (!names.empty()) {
        // This arm returns with no replies, so the option words further down are not offered where
        // a value must go.
        arms << "        " << names
             << ")\n            return ;;  # a number, a name or a map: nothing to offer\n";
    }
    return arms.str();
}

// Collects the names of all options that take a value, sorted and without duplicates by the set,
// joined as a case pattern. The script's scan uses the pattern to step over each such option's
// value word.
std::string WithValues(const std::vector<Option>& options) {
    std::set<std::string> names;
    for (const Option& option : options) {
        if (!option.value.empty()) {
            names.insert(option.name);
        }
    }
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : " | ") + name;
    }
    return text;
}

std::string CommandArm(const Command& command) {
    const CommandInfo& info = *command.info;
    std::string offered = Words(command.options);
    // A command with lines set is also offered "--". Failing that, any command that does not stand
    // alone is offered "+", which starts another command.
    if (info.lines) {
        offered += (offered.empty() ? "" : " ") + std::string("--");
    } else if (!info.standsAlone) {
        offered += (offered.empty() ? "" : " ") + std::string("+");
    }
    const std::string offer = "COMPREPLY=($(compgen -W \"" + offered + "\" -- \"$cur\"))";
    std::ostringstream arm;
    arm << "        " << info.word << ")\n";
    // A command with no file arguments completes only its options.
    if (info.files == 0) {
        arm << "            " << offer << " ;;\n";
    } else if (info.moreFiles) {
        arm << "            if [[ $cur == -* ]]; then\n                " << offer
            << "\n            else\n                _lcdctl_files \"$cur\"\n            fi ;;\n";
    } else {
        // Otherwise files are completed until arguments reaches info.files, and options after
        // that. For example, with files 2, the third word that is not an option is offered
        // options.
        arm << "            if [[ $cur == -* || arguments -ge " << info.files << " ]]; then\n                "
            << offer << "\n            else\n                _lcdctl_files \"$cur\"\n            fi ;;\n";
    }
    return arm.str();
}

}  // namespace

std::string BashCompletion() {
    const std::vector<Command> commands = Commands();
    // Starts from the global options, then takes in every command's options below. This lets the
    // value arms and the scan's skipping cover any option, whichever command it belongs to.
    std::vector<Option> everyOption = OptionsOf(std::span<const OptionRow<RunOptions>>(GlobalOptions));
    std::vector<std::string> first;
    std::vector<std::string> chained;
    for (const Command& command : commands) {
        everyOption.insert(everyOption.end(), command.options.begin(), command.options.end());
        first.emplace_back(command.info->word);
        // Every command word goes into first. Only words that don't stand alone go into chained,
        // which is what is offered after a lone "+".
        if (!command.info->standsAlone) {
            chained.emplace_back(command.info->word);
        }
    }
    // The script runs in three steps. It first completes the value of the option just typed, and
    // returns. It then scans the earlier words for the command and counts that command's
    // arguments. Last, it offers what fits that command.
    std::ostringstream out;
    out << "# SPDX-License-Identifier: GPL-3.0-or-later\n"
           "# bash completion for lcdctl: its commands, options and their values, the transports and the "
           "wiring\n"
           "# faults, and file names where a file goes. Made by the build from lcdctl's own tables.\n\n"
           "_lcdctl_files() {\n"
           "    local IFS=$'\\n'\n"
           "    compopt -o filenames 2>/dev/null\n"
           "    COMPREPLY=($(compgen -f -- \"$1\"))\n"
           "}\n\n"
           "_lcdctl() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]}\n"
           "    local prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
        << "    local first=\"" << Joined(first) << " help\"\n"
        << "    local chained=\"" << Joined(chained) << "\"\n"
        << "    local global_options=\""
        << Words(OptionsOf(std::span<const OptionRow<RunOptions>>(GlobalOptions))) << " --help\"\n\n"
        << "    # The value an option takes.\n    case $prev in\n"
        << ValueArms(everyOption) << "    esac\n\n"
        << "    # The command the word belongs to: the first word after the global options, or after a lone "
           "+, and how\n"
           "    # many of its own words (not options) come before the word.\n"
           "    local command=\"\" arguments=0 after_plus=0 i\n"
           "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
           "        local word=${COMP_WORDS[i]}\n"
           "        if [[ $word == + ]]; then\n"
           "            command=\"\"\n"
           "            arguments=0\n"
           "            after_plus=1\n"
           "        elif [[ -z $command ]]; then\n"
           "            case $word in\n"
        << "                " << WithValues(OptionsOf(std::span<const OptionRow<RunOptions>>(GlobalOptions)))
        << ") ((i++)) ;;\n"
           "                -*) ;;\n"
           "                *) command=$word ;;\n"
           "            esac\n"
           "        elif [[ $word == --* ]]; then\n"
           "            case $word in\n"
        << "                " << WithValues(everyOption) << ") ((i++)) ;;\n"
        << "            esac\n"
           "        else\n"
           "            ((arguments++))\n"
           "        fi\n"
           "    done\n\n"
           "    case $command in\n"
           "        \"\")\n"
           "            if [[ $cur == -* ]]; then\n"
           "                COMPREPLY=($(compgen -W \"$global_options\" -- \"$cur\"))\n"
           "            elif ((after_plus)); then\n"
           "                COMPREPLY=($(compgen -W \"$chained\" -- \"$cur\"))\n"
           "            else\n"
           "                COMPREPLY=($(compgen -W \"$first\" -- \"$cur\"))\n"
           "            fi ;;\n"
           "        help)\n"
           "            ((arguments == 0)) && COMPREPLY=($(compgen -W \""
        << Joined(first) << "\" -- \"$cur\")) ;;\n";
    // The command arms follow the help arm, in the order Commands gives.
    for (const Command& command : commands) {
        out << CommandArm(command);
    }
    out << "    esac\n}\n\ncomplete -F _lcdctl lcdctl\n";
    return out.str();
}

}  // namespace lcd::cli
