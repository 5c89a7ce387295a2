// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "display/PortWay.h"
#include "drawing/PictureFiles.h"
#include "drawing/PictureOptions.h"
#include "module/WiringFault.h"
#include "session/CommandRequest.h"

namespace lcd::cli {

// One command of the command line: what the session runs, and where its text comes from.
struct PlannedCommand {
    CommandRequest request;
    bool linesFromInput = false;  // text with no LINE: the lines come from standard input

    friend bool operator==(const PlannedCommand&, const PlannedCommand&) = default;
};

// convert: one picture file to another through the converter, touching no port.
struct Conversion {
    std::string input;
    std::string output;  // its extension chooses the format (drawing/PictureFiles)
    PictureOptions options;
    PictureFileOptions file;
};

// What one run of lcdctl does.
// A replay (lcdctl replay CAPTURE ...) stands alone: its one command is a ReplayCapture, on the virtual
// module only, and its options set the files, the wiring fault and strict.
struct Plan {
    bool help = false;
    bool listFaults = false;                  // faults: list the wiring faults and do nothing else
    bool virtualOnly = false;                 // --port none
    WiringFault wiringFault = CorrectWiring;  // --wiring-fault NAME, on the virtual module alone
    PortWay port;
    std::string delayText = "1";
    std::string imagePath;
    std::string tracePath;
    std::vector<PlannedCommand> commands;
    std::optional<Conversion> conversion;  // convert: this and nothing else
    bool strict = false;  // replay --strict: a broken timing limit or an unknown instruction fails the run

    bool IsReplay() const {
        return commands.size() == 1 && commands[0].request.kind == CommandKind::ReplayCapture;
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

// The --help text.
const char* UsageText();

}  // namespace lcd::cli
