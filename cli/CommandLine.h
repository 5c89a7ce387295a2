#pragma once

#include <string>
#include <vector>

#include "commands/Commands.h"
#include "display/PortWay.h"

namespace lcd::cli {

// One command of the command line with its arguments.
struct PlannedCommand {
    CommandKind kind = CommandKind::InitializeLCD;
    bool smallFont = false;          // text --small
    bool linesFromInput = false;     // text with no LINE: the lines come from standard input
    std::vector<std::string> lines;  // text LINE...
    std::string file;                // bmp FILE
    int pauseMs = static_cast<int>(TestStepPause.count());  // test --pause-ms N

    friend bool operator==(const PlannedCommand&, const PlannedCommand&) = default;
};

// What one run of lcdctl does.
struct Plan {
    bool help = false;
    bool virtualOnly = false;  // --port none
    PortWay port;
    std::string delayText = "1";
    std::string imagePath;
    std::string tracePath;
    std::vector<PlannedCommand> commands;
};

// A plan, or the one-line reason the command line is wrong (error is then not empty).
struct ParseResult {
    Plan plan;
    std::string error;
};

// Reads the arguments after the program name. Nothing is checked that needs the system (files, the
// Delay's value): only the shape of the command line.
ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

// The --help text.
const char* UsageText();

}  // namespace lcd::cli
