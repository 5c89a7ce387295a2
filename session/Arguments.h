// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading a command's arguments on lcdctl's command line, from a table of its options: the same rows make
// the parser and the command's help.

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lcd {

using Arguments = std::span<const std::string>;

// One option of a command, for the command's arguments of type Target: a flag, or an option with a
// value ("--fit cover" or "--fit=cover").
template <typename Target>
struct OptionRow {
    std::string_view name;   // "--fit"
    std::string_view value;  // "contain|cover|stretch|none", what the help shows; empty for a flag
    std::string_view help;   // one line or more, as the help shows it after the option
    // Takes the value (empty for a flag) into target; returns what is wrong with it, or empty.
    std::string (*apply)(Target& target, std::string_view value);
};

// How a command's positional arguments and options mix.
enum class OptionOrder {
    Anywhere,  // options and the rest in any order
    First,     // options first; the first other argument ends them (text: a line may start with -)
};

// Reads the arguments after a command's word: options by the table, everything else (and all after a
// lone --) into `rest`. Returns what is wrong, naming the command (when one is named), or empty.
template <typename Target>
std::string ParseOptions(std::string_view command, Arguments arguments,
                         std::span<const OptionRow<Target>> options, OptionOrder order, Target& target,
                         std::vector<std::string>& rest);

// The other arguments must be exactly `count` files, none empty; returns what is wrong, or empty. wanted:
// "a FILE", "a FILE and an OUT".
std::string CheckFiles(std::string_view command, const std::vector<std::string>& files, std::size_t count,
                       std::string_view wanted);

// Options by the table anywhere, and exactly `count` files (CheckFiles) into `files`.
template <typename Target>
std::string ParseOptionsAndFiles(std::string_view command, Arguments arguments,
                                 std::span<const OptionRow<Target>> options, Target& target,
                                 std::size_t count, std::string_view wanted,
                                 std::vector<std::string>& files) {
    if (std::string error = ParseOptions(command, arguments, options, OptionOrder::Anywhere, target, files);
        !error.empty()) {
        return error;
    }
    return CheckFiles(command, files, count, wanted);
}

// A whole unsigned number in the given base, or nothing.
std::optional<unsigned> WholeNumber(std::string_view text, int base = 10);

// A number of milliseconds from 0 to an hour, or the error naming the option: "test --pause-ms needs ...".
std::string ParseMilliseconds(std::string_view command, std::string_view option, std::string_view value,
                              std::chrono::milliseconds& target);

// The help of a table of options, an option a line (or more), for a command's help and lcdctl's usage.
template <typename Target>
std::string OptionsHelp(std::span<const OptionRow<Target>> options);

// The untyped part of the above, shared by every Target.
namespace detail {
struct OptionView {
    std::string_view name;
    std::string_view value;
    std::string_view help;
};
// Finds the row for an argument ("--fit=cover" or "--fit"): its index, or -1.
int FindOption(std::span<const OptionView> options, std::string_view argument);
std::string OptionsHelp(std::span<const OptionView> options);
// "text " for a message about text's arguments; nothing for the run's own options.
inline std::string Prefix(std::string_view command) {
    return command.empty() ? std::string() : std::string(command) + " ";
}
}  // namespace detail

template <typename Target>
std::vector<detail::OptionView> Views(std::span<const OptionRow<Target>> options) {
    std::vector<detail::OptionView> views;
    for (const OptionRow<Target>& option : options) {
        views.push_back({option.name, option.value, option.help});
    }
    return views;
}

template <typename Target>
std::string ParseOptions(std::string_view command, Arguments arguments,
                         std::span<const OptionRow<Target>> options, OptionOrder order, Target& target,
                         std::vector<std::string>& rest) {
    const std::vector<detail::OptionView> views = Views(options);
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            rest.push_back(argument);
            optionsEnded = optionsEnded || order == OptionOrder::First;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const int found = detail::FindOption(views, argument);
        if (found < 0) {
            return detail::Prefix(command) + "has no option '" + argument + "'" +
                   (order == OptionOrder::First ? " (put -- before a line that starts with -)" : "");
        }
        const OptionRow<Target>& option = options[static_cast<std::size_t>(found)];
        std::string_view value;
        const bool joined = argument.size() > option.name.size();
        if (option.value.empty()) {
            if (joined) {
                return detail::Prefix(command) + std::string(option.name) + " takes no value";
            }
        } else if (joined) {
            value = std::string_view(argument).substr(option.name.size() + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            return detail::Prefix(command) + std::string(option.name) + " needs a value";
        }
        if (std::string error = option.apply(target, value); !error.empty()) {
            return error;
        }
    }
    return {};
}

template <typename Target>
std::string OptionsHelp(std::span<const OptionRow<Target>> options) {
    const std::vector<detail::OptionView> views = Views(options);
    return detail::OptionsHelp(views);
}

}  // namespace lcd
