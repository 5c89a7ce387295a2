// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>
#include <span>

#include "capture/CaptureError.h"
#include "capture/InputFormat.h"
#include "commands/PlayFrames.h"
#include "files/VisibleText.h"

namespace lcd::cli {
namespace {

using Arguments = std::span<const std::string>;

constexpr unsigned MaxPauseMs = 3'600'000;  // an hour a step is surely a typing slip
constexpr const char* CommandList =
    "commands: init, clear, text, picture, bmp, image, test, wiring-check, play, faults, convert, replay";
constexpr const char* ReplayAlone = "replay stands alone, with no '+': lcdctl replay CAPTURE [OPTIONS]";
constexpr const char* ReplayOptionsAfter =
    "replay takes its options after it and touches no port: lcdctl replay CAPTURE [OPTIONS]";
constexpr double MaxFramesPerSecond = 1000;
constexpr unsigned MaxLoops = 1'000'000;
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
        plan.port = PortWay{};
        plan.virtualOnly = true;
        return {};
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
    plan.virtualOnly = false;
    return {};
}

std::string NoArguments(const std::string& name, Arguments rest) {
    return rest.empty() ? std::string() : name + " takes no arguments, but got '" + rest.front() + "'";
}

std::string ParseText(Arguments rest, PlannedCommand& command) {
    command.request.kind = CommandKind::WriteText;
    std::size_t i = 0;
    for (; i < rest.size() && rest[i].starts_with("-") && rest[i].size() > 1; ++i) {
        if (rest[i] == "--") {
            ++i;
            break;
        }
        if (rest[i] != "--small") {
            return "text has no option '" + rest[i] + "' (put -- before a line that starts with -)";
        }
        command.request.smallFont = true;
    }
    command.request.lines.assign(rest.begin() + static_cast<std::ptrdiff_t>(i), rest.end());
    command.linesFromInput = command.request.lines.empty();
    return {};
}

// A command whose only option is a number of milliseconds: test --pause-ms N, wiring-check --step-ms N.
std::string ParseMilliseconds(const std::string& command, const std::string& option, Arguments rest,
                              std::chrono::milliseconds& target) {
    for (std::size_t i = 0; i < rest.size(); ++i) {
        std::string value;
        if (rest[i] == option) {
            if (i + 1 == rest.size()) {
                return command + " " + option + " needs a number of milliseconds";
            }
            value = rest[++i];
        } else if (rest[i].starts_with(option + "=")) {
            value = rest[i].substr(option.size() + 1);
        } else {
            return command + " takes only " + option + " N, not '" + rest[i] + "'";
        }
        const auto milliseconds = WholeNumber(value, 10);
        if (!milliseconds || *milliseconds > MaxPauseMs) {
            return command + " " + option + " needs a whole number of milliseconds from 0 to 3600000, not '" +
                   value + "'";
        }
        target = std::chrono::milliseconds(*milliseconds);
    }
    return {};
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

// What image, play and convert are given: the files, the converter's options, for play how it plays and,
// for convert's C arrays and X bitmaps, the name and the program memory.
struct PictureArguments {
    std::vector<std::string> files;
    PictureOptions options;
    PlaySettings play;
    PictureFileOptions file;
};

// play's --fps: frames a second above 0 and up to 1000, fractions allowed (0.5: one frame every two
// seconds).
std::string ParseFramesPerSecond(const std::string& value, PlaySettings& play) {
    double fps = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), fps);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || !(fps > 0) ||
        !(fps <= MaxFramesPerSecond)) {
        return "play --fps needs a number of frames a second above 0 and up to 1000, not '" +
               VisibleText(value) + "'";
    }
    play.frameDuration = std::chrono::nanoseconds(std::llround(1e9 / fps));
    return {};
}

std::string ParseLoops(const std::string& value, PlaySettings& play) {
    const std::optional<unsigned> loops = WholeNumber(value, 10);
    if (!loops || *loops > MaxLoops) {
        return "play --loop needs a whole number of passes from 0 (until stopped) to 1000000, not '" +
               VisibleText(value) + "'";
    }
    play.loops = *loops;
    return {};
}

template <typename Option>
std::string ParseNamedOption(const std::string& option, const std::string& value, Option& target) {
    if (const std::optional<Option> parsed = ParseOption<Option>(value)) {
        target = *parsed;
        return {};
    }
    return option + " takes " + OptionChoices<Option>() + ", not '" + VisibleText(value) + "'";
}

// One of the converter's options (or, for play, --fps, --loop and --full; for convert, --name and
// --progmem) and its value; `i` moves past what it used.
std::string ParsePictureOption(const std::string& command, Arguments rest, std::size_t& i,
                               PictureArguments& parsed) {
    const std::string& argument = rest[i];
    const std::string name = argument.substr(0, argument.find('='));
    const bool convert = command == "convert";
    const bool play = command == "play";
    if (name == "--invert" || (convert && name == "--progmem") || (play && name == "--full")) {
        if (name != argument) {
            return command + " " + name + " takes no value";
        }
        (name == "--invert" ? parsed.options.tone.invert
         : convert          ? parsed.file.progmem
                            : parsed.play.wholeFrames) = true;
        return {};
    }
    const bool known = name == "--fit" || name == "--dither" || name == "--threshold" || name == "--rotate" ||
                       name == "--flip" || (convert && name == "--name") ||
                       (play && (name == "--fps" || name == "--loop"));
    if (!known) {
        return command + " has no option '" + VisibleText(argument) + "'";
    }
    const std::optional<std::string> value = OptionValue(rest, i, name);
    if (!value) {
        return command + " " + name + " needs a value";
    }
    if (name == "--fit") {
        return ParseNamedOption(name, *value, parsed.options.geometry.fit);
    }
    if (name == "--rotate") {
        return ParseNamedOption(name, *value, parsed.options.geometry.rotation);
    }
    if (name == "--flip") {
        return ParseNamedOption(name, *value, parsed.options.geometry.flip);
    }
    if (name == "--dither") {
        return ParseNamedOption(name, *value, parsed.options.tone.dither);
    }
    if (name == "--threshold") {
        const std::optional<unsigned> threshold = WholeNumber(*value, 10);
        if (!threshold || *threshold > 255) {
            return "--threshold needs a whole number from 0 to 255, not '" + VisibleText(*value) + "'";
        }
        parsed.options.tone.threshold = static_cast<int>(*threshold);
        return {};
    }
    if (name == "--fps") {
        return ParseFramesPerSecond(*value, parsed.play);
    }
    if (name == "--loop") {
        return ParseLoops(*value, parsed.play);
    }
    if (!IsCIdentifier(*value)) {
        return "--name needs a C identifier (letters, digits and _, not starting with a digit or _, no "
               "keyword), not '" +
               VisibleText(*value) + "'";
    }
    parsed.file.name = *value;
    return {};
}

// The files and options of image, play or convert, in any order; after a lone -- everything is a file.
std::string ParsePictureArguments(const std::string& command, Arguments rest, std::size_t files,
                                  PictureArguments& parsed) {
    bool optionsEnd = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (!optionsEnd && rest[i] == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && rest[i].starts_with("--")) {
            if (std::string error = ParsePictureOption(command, rest, i, parsed); !error.empty()) {
                return error;
            }
        } else {
            parsed.files.push_back(rest[i]);
        }
    }
    const std::string wanted = files == 1 ? "a FILE" : "a FILE and an OUT";
    const bool anEmptyName = std::any_of(parsed.files.begin(), parsed.files.end(),
                                         [](const std::string& file) { return file.empty(); });
    if (parsed.files.size() < files || anEmptyName) {
        return command + " needs " + wanted;
    }
    if (parsed.files.size() > files) {
        return command + " takes " + wanted + ", but got '" + VisibleText(parsed.files[files]) + "' too";
    }
    return {};
}

// The converter's output file: its extension names a format, and --name and --progmem fit that format.
std::string CheckConversionOutput(const Conversion& conversion) {
    const std::optional<PictureFileFormat> format = PictureFileFormatFor(conversion.output);
    if (!format) {
        return "convert OUT must end in one of " + PictureFileExtensions() + ", not '" +
               VisibleText(conversion.output) + "'";
    }
    const bool cArray = format == PictureFileFormat::CHeader || format == PictureFileFormat::CSource;
    if (conversion.file.progmem && !cArray) {
        return "--progmem puts a C array in program memory: OUT must end in .h or .c";
    }
    if (!conversion.file.name.empty() && !cArray && format != PictureFileFormat::Xbm) {
        return "--name names the array of a .h, .c or .xbm file, and OUT is none of them";
    }
    return {};
}

std::string ParseConversion(Arguments words, Plan& plan) {
    PictureArguments parsed;
    if (std::string error = ParsePictureArguments("convert", words.subspan(1), 2, parsed); !error.empty()) {
        return error;
    }
    Conversion conversion{parsed.files[0], parsed.files[1], parsed.options, parsed.file};
    if (std::string error = CheckConversionOutput(conversion); !error.empty()) {
        return error;
    }
    plan.conversion = std::move(conversion);
    return {};
}

// The wiring check waits this long on each picture unless told otherwise: time to compare it with its
// label.
constexpr std::chrono::milliseconds DefaultStepPause{5000};

std::string ParseCommand(Arguments words, PlannedCommand& command) {
    const std::string& name = words.front();
    const Arguments rest = words.subspan(1);
    CommandRequest& request = command.request;
    if (name == "init") {
        request.kind = CommandKind::InitializeLCD;
        return NoArguments(name, rest);
    }
    if (name == "clear") {
        request.kind = CommandKind::ClearDisplay;
        return NoArguments(name, rest);
    }
    if (name == "picture") {
        request.kind = CommandKind::DrawPicture;
        return NoArguments(name, rest);
    }
    if (name == "text") {
        return ParseText(rest, command);
    }
    if (name == "test") {
        request.kind = CommandKind::Test;
        return ParseMilliseconds(name, "--pause-ms", rest, request.pause);
    }
    if (name == "wiring-check") {
        request.kind = CommandKind::WiringCheck;
        request.pause = DefaultStepPause;
        return ParseMilliseconds(name, "--step-ms", rest, request.pause);
    }
    if (name == "image") {
        PictureArguments parsed;
        if (std::string error = ParsePictureArguments(name, rest, 1, parsed); !error.empty()) {
            return error;
        }
        request.kind = CommandKind::ShowPicture;
        request.file = parsed.files.front();
        request.picture = parsed.options;
        return {};
    }
    if (name == "bmp") {
        request.kind = CommandKind::ShowBMP;
        if (rest.empty() || rest.front().empty()) {
            return "bmp needs a FILE";
        }
        request.file = rest.front();
        return NoArguments("bmp FILE", rest.subspan(1));
    }
    if (name == "play") {
        PictureArguments parsed;
        if (std::string error = ParsePictureArguments(name, rest, 1, parsed); !error.empty()) {
            return error;
        }
        request.kind = CommandKind::PlayAnimation;
        request.file = parsed.files.front();
        request.picture = parsed.options;
        request.play = parsed.play;
        return {};
    }
    if (name == "replay") {
        return ReplayAlone;
    }
    if (name.starts_with("-")) {
        return "unknown option '" + name + "'";
    }
    return "unknown command '" + name + "' (" + CommandList + ")";
}

// Empty when no fault was asked for.
std::string ParseWiringFault(const std::string& name, Plan& plan) {
    if (name.empty()) {
        return {};
    }
    const std::optional<WiringFault> fault = ParseFault(name);
    if (!fault) {
        return "--wiring-fault takes a fault name such as d3-low, d2-d5 or cs-swapped (lcdctl faults lists "
               "them), not '" +
               name + "'";
    }
    if (!plan.virtualOnly) {
        return "--wiring-fault miswires the virtual module only, and needs --port none";
    }
    plan.wiringFault = *fault;
    return {};
}

bool IsOption(const std::string& argument, const std::string& name) {
    return argument == name || argument.starts_with(name + "=");
}

// Checks the shape of what --channels, --cs and --format give; whether the capture has those channels, or
// libsigrok that format, only reading it tells.
std::string ParseReplayOption(const std::string& name, const std::string& value, Plan& plan,
                              std::string& faultName) {
    ReplayOptions& options = plan.commands.front().request.replay;
    try {
        if (name == "--channels") {
            options.channels = ParseChannelMap(value);
        } else if (name == "--cs") {
            if (value != "active-high" && value != "active-low") {
                return "replay --cs takes active-high or active-low, not '" + value + "'";
            }
            options.selects = value == "active-high" ? SelectPolarity::ActiveHigh : SelectPolarity::ActiveLow;
        } else if (name == "--format") {
            ParseInputFormat(value);
            options.inputFormat = value;
        } else if (name == "--image") {
            plan.imagePath = value;
        } else if (name == "--trace") {
            plan.tracePath = value;
        } else {
            faultName = value;
        }
    } catch (const CaptureError& error) {
        return "replay " + name + ": " + error.what();
    }
    return {};
}

// replay CAPTURE [OPTIONS], the options before or after CAPTURE; -- ends them.
std::string ParseReplay(Arguments rest, Plan& plan) {
    plan.virtualOnly = true;
    plan.commands.assign(1, PlannedCommand{});
    CommandRequest& request = plan.commands.front().request;
    request.kind = CommandKind::ReplayCapture;
    std::string faultName;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::string& argument = rest[i];
        if (argument == "+") {
            return ReplayAlone;
        }
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument.starts_with("-") && argument.size() > 1) {
            if (argument == "--strict") {
                plan.strict = true;
                continue;
            }
            if (argument == "--help" || argument == "-h") {
                plan.help = true;
                return {};
            }
            std::string name;
            for (const char* option :
                 {"--channels", "--cs", "--format", "--image", "--trace", "--wiring-fault"}) {
                name = IsOption(argument, option) ? option : name;
            }
            if (name.empty()) {
                return "replay has no option '" + argument + "'";
            }
            const auto value = OptionValue(rest, i, name);
            if (!value || value->empty()) {
                return "replay " + name + " needs a value";
            }
            if (std::string error = ParseReplayOption(name, *value, plan, faultName); !error.empty()) {
                return error;
            }
        } else if (!request.file.empty()) {
            return "replay takes one CAPTURE, but got a second, '" + argument + "'";
        } else if (argument.empty()) {
            return "replay needs a CAPTURE file, not ''";
        } else {
            request.file = argument;
        }
    }
    if (request.file.empty()) {
        return "replay needs a CAPTURE file";
    }
    return ParseWiringFault(faultName, plan);
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
    ParseResult result;
    Plan& plan = result.plan;
    std::string faultName;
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
              std::pair{"--image", &plan.imagePath}, std::pair{"--trace", &plan.tracePath},
              std::pair{"--wiring-fault", &faultName}}) {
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
    if (result.error = ParseWiringFault(faultName, plan); !result.error.empty()) {
        return result;
    }
    // A wrong name is a mistake of the command line, found before anything is sent.
    if (!plan.imagePath.empty() && !PictureFileFormatFor(plan.imagePath)) {
        result.error = "--image FILE must end in one of " + PictureFileExtensions() + ", not '" +
                       VisibleText(plan.imagePath) + "'";
        return result;
    }
    if (i == all.size()) {
        result.error = std::string("no command given (") + CommandList + ")";
        return result;
    }
    if (all[i] == "convert") {
        if (i != 0) {
            result.error = "convert touches no port and stands alone: no option goes before it";
        } else if (std::find(all.begin(), all.end(), "+") != all.end()) {
            result.error = "convert stands alone: it cannot be chained with +";
        } else {
            result.error = ParseConversion(all.subspan(i), plan);
        }
        return result;
    }
    if (all[i] == "replay") {
        if (i != 0) {
            result.error = ReplayOptionsAfter;
            return result;
        }
        result.error = ParseReplay(all.subspan(1), plan);
        return result;
    }
    if (all[i] == "faults") {
        plan.listFaults = true;
        if (i + 1 != all.size()) {
            result.error = "faults takes no arguments and stands alone, but got '" + all[i + 1] + "'";
        }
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
    return R"(Usage: lcdctl [--port auto|parport|direct|none] [--delay TEXT] [--image FILE] [--trace FILE.vcd] [--wiring-fault NAME] COMMAND [ARGS] [+ COMMAND [ARGS]]...
       lcdctl faults
       lcdctl convert FILE OUT [PICTURE OPTIONS] [--name NAME] [--progmem]
       lcdctl replay CAPTURE [--channels MAP] [--cs active-high|active-low] [--format FMT] [--image FILE] [--trace FILE.vcd] [--wiring-fault NAME] [--strict]
COMMAND: init | clear | text [--small] [LINE...] | picture | bmp FILE | image FILE [PICTURE OPTIONS] | test [--pause-ms N] | wiring-check [--step-ms N]
         | play FILE [--fps N] [--loop N] [--full] [PICTURE OPTIONS]
PICTURE OPTIONS: [--fit contain|cover|stretch|none] [--dither none|floyd-steinberg|atkinson|bayer] [--threshold N] [--invert] [--rotate 0|90|180|270] [--flip none|h|v]

Drives a 128 x 64 KS0108 LCD module on the parallel port, as the lcd-test window's buttons do. Several
commands separated by a lone + run in order on one open port and one virtual module.

Options:
  --port auto           the parallel-port device (the port at 0x378, or the kernel's only port), then
                        direct I/O at 0x378 (default); fails when neither opens
  --port parport[:DEV]  only the parallel-port device; DEV names one, such as /dev/parport1
  --port direct[:0xADDR]  only direct I/O (root or CAP_SYS_RAWIO), at 0x378 or the base ADDR
  --port none           no port: only the virtual module is driven
  --delay TEXT          microseconds waited before every port write, a whole number (default 1)
  --image FILE          after the last command, the virtual module's picture, 128 x 64, lit pixels black
                        (1 in the C arrays), in the format FILE's extension names: .bmp (Show BMP's
                        layout), .png, .pbm, .xbm, .h or .c (a C array)
  --trace FILE.vcd      the port writes of the whole run as a value change dump of the module's pins
  --wiring-fault NAME   with --port none: the virtual module is wired with this one fault (d3-low, d2-d5,
                        cs-swapped, ...; none for the correct wiring), to see what a miswired module shows
  -h, --help            this text

Commands:
  init                  display on, clear, and the banner
  clear                 clear both halves
  text [--small] [LINE...]  up to eight lines onto the eight pages, large 8 x 8 font (code page 437) or
                        --small 5 x 7; with no LINE they are read from standard input (a line that is a
                        lone + can only come that way); arguments are read as UTF-8 whatever the locale
  picture               the built-in picture
  bmp FILE              a 128 x 64 one-bit bitmap file
  image FILE            any picture (PNG, JPEG, GIF, BMP, PBM/PGM/PPM, XBM, XPM, SVG, WebP, TIFF) fitted to
                        the display and made one-bit, then sent as bmp sends its picture
  test [--pause-ms N]   a # walking along every page, N ms a step (default 100); Ctrl-C stops it
  wiring-check [--step-ms N]  three pictures that tell wiring faults apart, each shown N ms (default 5000)
                        with a line saying what a correctly wired module shows
  play FILE [OPTIONS]   a moving picture (GIF, WebP, animated PNG; a still is one frame) at its own
                        frame times, each frame sent as its difference from the frame before; at the end
                        one line says the frames sent and dropped, the port writes a frame and the rate
    --fps N             every frame 1/N s instead (N up to 1000, decimals allowed)
    --loop N            N passes (default 1); 0 plays until Ctrl-C
    --full              every frame sent whole, to compare
    --fit contain|cover|stretch|none  --rotate 0|90|180|270  --flip none|h|v  how each frame is laid on
                        the display (default contain, 0, none)
    --dither none|floyd-steinberg|atkinson|bayer  --threshold N (0-255, default 128)  --invert
                        how gray becomes lit pixels (bayer keeps still parts still from frame to frame)
  faults                the wiring fault names with what each says to check; nothing is written
  convert FILE OUT      the picture image would send, written to OUT (.bmp, .png, .pbm, .xbm, .h, .c);
                        no port is touched; stands alone

Picture options (image and convert):
  --fit contain|cover|stretch|none  the whole picture with an unlit margin (default); the display filled,
                        the overhang cut off; 128 x 64 exactly; 1:1, centred
  --dither none|floyd-steinberg|atkinson|bayer  lit below the threshold (default); error diffusion, all
                        or three quarters of the error; an 8 x 8 ordered pattern
  --threshold N         0-255, default 128: gray levels below it are lit; higher lights more
  --invert              the picture's negative
  --rotate 0|90|180|270 quarter turns clockwise, before the flip
  --flip none|h|v       mirror left and right, or upside down
  --name NAME           convert: the C array's or X bitmap's name (default: OUT's base name)
  --progmem             convert: the C array in an AVR's program memory (PROGMEM)

Replay (on the virtual module alone; no port is touched):
  replay CAPTURE        a logic analyser's capture of the module's pins (a sigrok session, VCD, ...):
                        prints what was read, what the module latched and the timing verdict
  --channels MAP        the capture's channels carrying the signals, e.g. D0=LA0,...,E=LA8,DI=LA9
                        (RS for DI); unmapped signals are looked for by their own names
  --cs active-high|active-low  how the chip selects select (default active-high; CS1B/CS2B: active-low)
  --format FMT          a format libsigrok cannot tell by content, e.g. csv:samplerate=1M
  --image, --trace, --wiring-fault  as above: the picture at the end, the replayed writes as a VCD, a
                        miswired virtual module
  --strict              exit 4 when a timing limit broke, an unknown instruction was latched, or the
                        capture gives no sample rate to check the timing by

Exit status: 0 when every command ran to its end; 1 when a command, a picture or an output file failed,
or a capture could not be read; 2 for a wrong command line, 3 when no port could be opened, 4 when replay
--strict found a fault, 129, 130 or 143 when stopped by SIGHUP, Ctrl-C or SIGTERM.
)";
}

}  // namespace lcd::cli
