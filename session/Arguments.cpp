// SPDX-License-Identifier: GPL-3.0-or-later
#include "Arguments.h"

#include <algorithm>
#include <charconv>

#include "files/VisibleText.h"

namespace lcd {
namespace {

constexpr unsigned MaxMilliseconds = 3'600'000;  // an hour a step is surely a typing slip
// Where an option's help begins on its line, and how long a line of help may be.
constexpr std::size_t HelpColumn = 24;

}  // namespace

std::optional<unsigned> WholeNumber(std::string_view text, int base) {
    unsigned value = 0;
    // A sign, a space, trailing text ("12ms") or a value past unsigned's range each fail here. The
    // empty text is refused separately.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string ParseMilliseconds(std::string_view command, std::string_view option, std::string_view value,
                              std::chrono::milliseconds& target) {
    const std::optional<unsigned> milliseconds = WholeNumber(value);
    // 3600000 is accepted and 3600001 is refused, in the same words as a text that is not a
    // number.
    if (!milliseconds || *milliseconds > MaxMilliseconds) {
        return std::string(command) + " " + std::string(option) +
               " needs a whole number of milliseconds from 0 to 3600000, not '" + std::string(value) + "'";
    }
    target = std::chrono::milliseconds(*milliseconds);
    return {};
}

std::string CheckFiles(std::string_view command, const std::vector<std::string>& files, std::size_t count,
                       std::string_view wanted) {
    // An empty name counts as a missing file, so it gets the "needs" message even when the count
    // is right.
    const bool anEmptyName =
        std::any_of(files.begin(), files.end(), [](const std::string& file) { return file.empty(); });
    if (files.size() < count || anEmptyName) {
        return std::string(command) + " needs " + std::string(wanted);
    }
    if (files.size() > count) {
        // Only the first file past the count is named, through VisibleText.
        return std::string(command) + " takes " + std::string(wanted) + ", but got '" +
               VisibleText(files[count]) + "' too";
    }
    return {};
}

namespace detail {

int FindOption(std::span<const OptionView> options, std::string_view argument) {
    for (std::size_t i = 0; i < options.size(); ++i) {
        const std::string_view name = options[i].name;
        // The row name must be followed by "=" or nothing, so "--fitx" does not match "--fit".
        // When several rows match, the first one wins.
        if (argument == name || (argument.starts_with(name) && argument[name.size()] == '=')) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string OptionsHelp(std::span<const OptionView> options) {
    std::string help;
    for (const OptionView& option : options) {
        std::string line = "  " + std::string(option.name);
        if (!option.value.empty()) {
            line += " " + std::string(option.value);
        }
        // At least two spaces must separate the option from its help. "  --small" (9 characters)
        // is padded with 15 spaces to column 24, and a 23-character line puts its help on the next
        // line at column 24.
        line += line.size() + 2 > HelpColumn ? "\n" + std::string(HelpColumn, ' ')
                                             : std::string(HelpColumn - line.size(), ' ');
        // Help of several lines keeps its line breaks, each next line indented to the column.
        for (const char c : option.help) {
            line += c;
            if (c == '\n') {
                line += std::string(HelpColumn, ' ');
            }
        }
        // Each option, however many lines its help takes, ends with one line break.
        help += line + "\n";
    }
    return help;
}

}  // namespace detail
}  // namespace lcd
