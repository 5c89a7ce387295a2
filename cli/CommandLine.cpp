#include "CommandLine.h"

#include <charconv>
#include <optional>
#include <span>

namespace lcd::cli {
namespace {

using Arguments = std::span<const std::string>;

constexpr int MaxPauseMs = 3'600'000;       // an hour a step is surely a typing slip
constexpr unsigned MaxDirectBase = 0xFFFC;  // the four registers must fit below 0x10000

// A whole unsigned number in the given base, or nothing.
std::optional<unsigned> WholeNumber(std::string_view text, int base) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string ParsePort(const std::string& text, Plan& plan) {
    const std::string wrong =
        "--port takes auto, parport, parport:DEVICE, direct, direct:0xADDR or none, not '" + text + "'";
    if (text == "auto") {
        plan.port = PortWay{};
    } else if (text == "none") {
        plan.virtualOnly = true;
    } else if (text == "parport" || text.starts_with("parport:")) {
        plan.port = PortWay{PortWay::Kind::Parport, text == "parport" ? "" : text.substr(8), DataRegister};
        if (text != "parport" && plan.port.device.empty()) {
            return wrong;
        }
    } else if (text == "direct") {
        plan.port = PortWay{PortWay::Kind::Direct, "", DataRegister};
    } else if (text.starts_with("direct:0x") || text.starts_with("direct:0X")) {
        const auto base = WholeNumber(std::string_view(text).substr(9), 16);
        if (!base || *base == 0 || *base > MaxDirectBase) {
            return "--port direct:0xADDR needs a hexadecimal base address from 0x1 to 0xfffc, not '" +
                   text.substr(7) + "'";
        }
        plan.port = PortWay{PortWay::Kind::Direct, "", static_cast<std::uint16_t>(*base)};
    } else {
        return wrong;
    }
    return {};
}

std::string NoArguments(const std::string& name, Arguments rest) {
    return rest.empty() ? std::string() : name + " takes no arguments, but got '" + rest.front() + "'";
}

std::string ParseText(Arguments rest, PlannedCommand& command) {
    command.kind = CommandKind::WriteText;
    std::size_t i = 0;
    for (; i < rest.size() && rest[i].starts_with("-") && rest[i].size() > 1; ++i) {
        if (rest[i] == "--") {
            ++i;
            break;
        }
        if (rest[i] != "--small") {
            return "text has no option '" + rest[i] + "' (put -- before a line that starts with -)";
        }
        command.smallFont = true;
    }
    command.lines.assign(rest.begin() + static_cast<std::ptrdiff_t>(i), rest.end());
    command.linesFromInput = command.lines.empty();
    return {};
}

std::string ParseTest(Arguments rest, PlannedCommand& command) {
    command.kind = CommandKind::Test;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        std::string value;
        if (rest[i] == "--pause-ms") {
            if (i + 1 == rest.size()) {
                return "test --pause-ms needs a number of milliseconds";
            }
            value = rest[++i];
        } else if (rest[i].starts_with("--pause-ms=")) {
            value = rest[i].substr(11);
        } else {
            return "test takes only --pause-ms N, not '" + rest[i] + "'";
        }
        const auto pause = WholeNumber(value, 10);
        if (!pause || *pause > MaxPauseMs) {
            return "test --pause-ms needs a whole number of milliseconds from 0 to 3600000, not '" + value +
                   "'";
        }
        command.pauseMs = static_cast<int>(*pause);
    }
    return {};
}

std::string ParseCommand(Arguments words, PlannedCommand& command) {
    const std::string& name = words.front();
    const Arguments rest = words.subspan(1);
    if (name == "init") {
        command.kind = CommandKind::InitializeLCD;
        return NoArguments(name, rest);
    }
    if (name == "clear") {
        command.kind = CommandKind::ClearDisplay;
        return NoArguments(name, rest);
    }
    if (name == "picture") {
        command.kind = CommandKind::DrawPicture;
        return NoArguments(name, rest);
    }
    if (name == "text") {
        return ParseText(rest, command);
    }
    if (name == "test") {
        return ParseTest(rest, command);
    }
    if (name == "bmp") {
        command.kind = CommandKind::ShowBMP;
        if (rest.empty() || rest.front().empty()) {
            return "bmp needs a FILE";
        }
        command.file = rest.front();
        return NoArguments("bmp FILE", rest.subspan(1));
    }
    if (name.starts_with("-")) {
        return "unknown option '" + name + "'";
    }
    return "unknown command '" + name + "' (commands: init, clear, text, picture, bmp, test)";
}

// Splits "--name=value" or takes the next argument; error when there is none.
std::optional<std::string> OptionValue(Arguments arguments, std::size_t& i, const std::string& name) {
    if (arguments[i].size() > name.size() && arguments[i][name.size()] == '=') {
        return arguments[i].substr(name.size() + 1);
    }
    if (i + 1 == arguments.size()) {
        return std::nullopt;
    }
    return arguments[++i];
}

bool IsOption(const std::string& argument, const std::string& name) {
    return argument == name || argument.starts_with(name + "=");
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
    ParseResult result;
    Plan& plan = result.plan;
    const Arguments all(arguments);
    std::size_t i = 0;
    for (; i < all.size() && all[i].starts_with("-"); ++i) {
        const std::string& argument = all[i];
        if (argument == "--help" || argument == "-h") {
            plan.help = true;
            return result;
        }
        std::string* target = nullptr;
        std::string name;
        for (auto [option, field] :
             {std::pair{"--port", static_cast<std::string*>(nullptr)}, std::pair{"--delay", &plan.delayText},
              std::pair{"--image", &plan.imagePath}, std::pair{"--trace", &plan.tracePath}}) {
            if (IsOption(argument, option)) {
                name = option;
                target = field;
            }
        }
        if (name.empty()) {
            result.error = "unknown option '" + argument + "'";
            return result;
        }
        const auto value = OptionValue(all, i, name);
        if (!value || (target != &plan.delayText && value->empty())) {
            result.error = name + " needs a value";
            return result;
        }
        if (target != nullptr) {
            *target = *value;
        } else if (result.error = ParsePort(*value, plan); !result.error.empty()) {
            return result;
        }
    }
    if (i == all.size()) {
        result.error = "no command given (commands: init, clear, text, picture, bmp, test)";
        return result;
    }
    while (i <= all.size()) {
        std::size_t end = i;
        while (end < all.size() && all[end] != "+") {
            ++end;
        }
        if (end == i) {
            result.error = "a lone '+' must stand between two commands";
            return result;
        }
        PlannedCommand command;
        if (result.error = ParseCommand(all.subspan(i, end - i), command); !result.error.empty()) {
            return result;
        }
        plan.commands.push_back(std::move(command));
        i = end + 1;
    }
    return result;
}

const char* UsageText() {
    return R"(Usage: lcdctl [--port auto|parport|direct|none] [--delay TEXT] [--image FILE] [--trace FILE.vcd] COMMAND [ARGS] [+ COMMAND [ARGS]]...
COMMAND: init | clear | text [--small] [LINE...] | picture | bmp FILE | test [--pause-ms N]

Drives a 128 x 64 KS0108 LCD module on the parallel port, as the lcd-test window's buttons do. Several
commands separated by a lone + run in order on one open port and one virtual module.

Options:
  --port auto           the parallel-port device (the port at 0x378, or the kernel's only port), then
                        direct I/O at 0x378 (default); fails when neither opens
  --port parport[:DEV]  only the parallel-port device; DEV names one, such as /dev/parport1
  --port direct[:0xADDR]  only direct I/O (root or CAP_SYS_RAWIO), at 0x378 or the base ADDR
  --port none           no port: only the virtual module is driven
  --delay TEXT          microseconds waited before every port write, a whole number (default 1)
  --image FILE          after the last command, the virtual module's picture, 128 x 64, lit pixels black:
                        PBM when FILE ends in .pbm, PNG otherwise
  --trace FILE.vcd      the port writes of the whole run as a value change dump of the module's pins
  -h, --help            this text

Commands:
  init                  display on, clear, and the banner
  clear                 clear both halves
  text [--small] [LINE...]  up to eight lines onto the eight pages, large 8 x 8 font (code page 437) or
                        --small 5 x 7; with no LINE they are read from standard input (a line that is a
                        lone + can only come that way); arguments are read as UTF-8 whatever the locale
  picture               the built-in picture
  bmp FILE              a 128 x 64 one-bit bitmap file
  test [--pause-ms N]   a # walking along every page, N ms a step (default 100); Ctrl-C stops it

Exit status: 0 when every command ran to its end; 1 when a command or an output file failed, 2 for a
wrong command line, 3 when no port could be opened, 130 or 143 when stopped by Ctrl-C or SIGTERM.
)";
}

}  // namespace lcd::cli
