// SPDX-License-Identifier: GPL-3.0-or-later
// lcdctl's usage and each command's help, made from the commands' rows, the transports' table and the
// run's options.

#include <algorithm>
#include <set>

#include "CommandLine.h"
#include "picture/PictureFormats.h"
#include "session/PictureArguments.h"

namespace lcd::cli {
namespace {

constexpr std::size_t SummaryColumn = 24;

// "  init                  display on, ..." with the summary's further lines indented to the column.
std::string Entry(std::string_view head, std::string_view summary) {
    std::string line = "  " + std::string(head);
    // Pads the head to column 24, or starts the summary on a new line when the head and two spaces
    // would pass it: "  init" is 6 wide and gets 18 spaces.
    line += line.size() + 2 > SummaryColumn ? "\n" + std::string(SummaryColumn, ' ')
                                            : std::string(SummaryColumn - line.size(), ' ');
    for (const char c : summary) {
        line += c;
        // Each newline in the summary is followed by 24 spaces, so its further lines start at the
        // column.
        if (c == '\n') {
            line += std::string(SummaryColumn, ' ');
        }
    }
    return line + "\n";
}

// The converter's options, which image, play and convert share, are listed once.
struct NoCommand {
    // Holds only the picture options, so PictureOptionRows can be instantiated to learn the shared
    // rows' names without a real command.
    PictureOptions picture;
};

template <typename Command>
std::string OwnOptionsHelp() {
    std::set<std::string_view> shared;
    for (const auto& row : PictureOptionRows<NoCommand>()) {
        shared.insert(row.name);
    }
    std::vector<OptionRow<Command>> own;
    // Keeps the command's rows whose names are not among the shared ones, in their order.
    for (const OptionRow<Command>& row : Command::Options()) {
        if (!shared.contains(row.name)) {
            own.push_back(row);
        }
    }
    std::string help = OptionsHelp(std::span<const OptionRow<Command>>(own));
    // Indented under the command.
    std::string indented;
    // Prefixes two spaces to each line of the help, newline included.
    for (std::size_t start = 0; start < help.size();) {
        const std::size_t end = help.find('\n', start);
        indented += "  " + help.substr(start, end - start + 1);
        start = end + 1;
    }
    return indented;
}

template <typename Variant, std::size_t... I>
std::string CommandsHelp(std::index_sequence<I...>) {
    // The fold adds, for each alternative of the variant in order, its synopsis and summary entry
    // followed by its own options.
    std::string text;
    ((text += Entry(std::variant_alternative_t<I, Variant>::Info.synopsis,
                    std::variant_alternative_t<I, Variant>::Info.summary) +
              OwnOptionsHelp<std::variant_alternative_t<I, Variant>>()),
     ...);
    return text;
}

template <typename Variant>
std::string CommandsHelp() {
    // Expands to the indices 0 to N-1 for a variant of N alternatives.
    return CommandsHelp<Variant>(std::make_index_sequence<std::variant_size_v<Variant>>());
}

// The words of text on lines of at most LineWidth characters, each indented by two spaces.
std::string Wrapped(std::string_view text) {
    constexpr std::size_t LineWidth = 104;
    std::string wrapped;
    std::string line;
    for (std::size_t start = 0; start < text.size();) {
        // The last word has no space after it; find then gives npos, which is taken down to the
        // text's size.
        const std::size_t space = std::min(text.find(' ', start), text.size());
        const std::string_view word = text.substr(start, space - start);
        // A word that would take the line past 104 characters, counting its space and the
        // two-space indent, starts a new line; a longer word still stands alone on one.
        if (!line.empty() && line.size() + 1 + word.size() > LineWidth) {
            wrapped += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "  " : " ") + std::string(word);
        start = space + 1;
    }
    return wrapped + line + "\n";
}

std::string PortsHelp() {
    // auto comes first, then each transport, the tried ones marked with a star.
    std::string text =
        Entry("auto", "the transports below marked *, tried in turn (default); fails when none opens");
    for (const TransportRow* row : TransportTable()) {
        text += Entry(row->form, std::string(row->tried ? "* " : "") + std::string(row->summary));
    }
    // The error that no port opened gives each way's own reason; what helps them all is said here.
    return text + Wrapped(PortAdvice(PortRequest()));
}

std::string FormatsHelp() {
    std::string text;
    for (const PictureFormat* format : PictureFormats()) {
        // A format that encodes frames gets a note that moving pictures keep every frame.
        text += Entry(format->extension,
                      std::string(format->description) +
                          (format->encodeFrames ? "; a moving picture keeps every frame" : ""));
    }
    return text;
}

template <typename Command>
std::string OwnHelp() {
    std::string help = "Usage: lcdctl " + std::string(Command::Info.synopsis) + "\n\n" +
                       std::string(Command::Info.summary) + "\n";
    // The Options section appears only when the command has options.
    if (const auto options = Command::Options(); !options.empty()) {
        help += "\nOptions:\n" + OptionsHelp(options);
    }
    return help;
}

}  // namespace

std::string UsageText() {
    std::string synopses = "Usage: lcdctl [OPTIONS] COMMAND [ARGS] [+ COMMAND [ARGS]]...\n";
    // Only commands that stand alone get their own synopsis line; the others are chained in the
    // first line's form.
    for (const CommandInfo* info : EveryCommand()) {
        if (info->standsAlone) {
            synopses += "       lcdctl " + std::string(info->synopsis) + "\n";
        }
    }
    synopses += "       lcdctl help [COMMAND]\n";
    // The sections follow in a fixed order: options, ports, commands, picture options, picture
    // formats, what stand-alone commands leave, then the exit statuses.
    return synopses +
           "\nDrives a 128 x 64 KS0108 LCD module, as the lcd-test window's buttons do. Several commands\n"
           "separated by a lone + run in order on one open port and one virtual module.\n"
           "\nOptions:\n" +
           OptionsHelp(std::span<const OptionRow<RunOptions>>(GlobalOptions)) +
           Entry("-h, --help", "this text") + "\nPorts (--port PORT):\n" + PortsHelp() + "\nCommands:\n" +
           CommandsHelp<CommandRequest>() + CommandsHelp<OwnCommand>() +
           Entry("help [COMMAND]", "this text, or what one command takes") +
           "\nPicture options (image, play and convert):\n" +
           OptionsHelp(std::span<const OptionRow<NoCommand>>(PictureOptionRows<NoCommand>())) +
           "\nPicture formats (--image, convert OUT), lit pixels black or 1:\n" + FormatsHelp() +
           "\nAfter a command that stands alone (replay):\n" +
           OptionsHelp(std::span<const OptionRow<RunOptions>>(AfterStandAloneOptions)) +
           "\nExit status: 0 when every command ran to its end; 1 when a command, a picture or an output "
           "file failed,\n"
           "or a capture could not be read; 2 for a wrong command line, 3 when no port could be opened, 4 "
           "when --strict\n"
           "found a fault, 5 when verify found the module not whole, 129, 130 or 143 when stopped by\n"
           "SIGHUP, Ctrl-C or SIGTERM.\n";
}

std::string HelpText(std::string_view word) {
    // convert, faults and font get help built from their own rows; only convert adds the list of
    // output formats.
    if (word == ConvertCommand::Info.word) {
        return OwnHelp<ConvertCommand>() + "\nFormats of OUT:\n" + FormatsHelp();
    }
    if (word == FaultsCommand::Info.word) {
        return OwnHelp<FaultsCommand>();
    }
    if (word == FontCommand::Info.word) {
        return OwnHelp<FontCommand>();
    }
    // Any other word gets CommandHelp's text; a word for which RequestFor finds no request gets
    // nothing more.
    std::string help = CommandHelp(word);
    const std::optional<CommandRequest> request = RequestFor(word);
    // A stand-alone command adds what it leaves behind; any other known command adds that it can
    // follow the options and be chained.
    if (request && InfoOf(*request).standsAlone) {
        help += "\nWhat it leaves behind:\n" +
                OptionsHelp(std::span<const OptionRow<RunOptions>>(AfterStandAloneOptions));
    } else if (request) {
        help += "\nIt may follow lcdctl's options (lcdctl --help) and be chained with others by a lone +.\n";
    }
    return help;
}

}  // namespace lcd::cli
