// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConvertCommand.h"

#include <ostream>

#include "Pictures.h"
#include "Run.h"
#include "files/VisibleText.h"
#include "session/PictureArguments.h"

namespace lcd::cli {
namespace {

std::vector<OptionRow<ConvertCommand>> ConvertOptionRows() {
    std::vector<OptionRow<ConvertCommand>> rows = PictureOptionRows<ConvertCommand>();
    rows.push_back({"--name", "NAME", "the C array's or X bitmap's name (default: OUT's base name)",
                    [](ConvertCommand& command, std::string_view value) {
                        if (!IsCIdentifier(value)) {
                            return "--name needs a C identifier (letters, digits and _, not starting with a "
                                   "digit or _, no keyword), not '" +
                                   VisibleText(value) + "'";
                        }
                        command.file.name = std::string(value);
                        return std::string();
                    }});
    rows.push_back({"--progmem", "", "the C array in an AVR's program memory (PROGMEM)",
                    [](ConvertCommand& command, std::string_view) {
                        command.file.progmem = true;
                        return std::string();
                    }});
    return rows;
}

// The converter's output file: its extension names a format, and --name and --progmem fit that format.
std::string CheckOutput(const ConvertCommand& conversion) {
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

}  // namespace

std::span<const OptionRow<ConvertCommand>> ConvertCommand::Options() {
    static const std::vector<OptionRow<ConvertCommand>> options = ConvertOptionRows();
    return options;
}

std::string ConvertCommand::Parse(Arguments arguments) {
    std::vector<std::string> files;
    if (std::string error = ParseOptions(Info.word, arguments, Options(), OptionOrder::Anywhere, *this, files);
        !error.empty()) {
        return error;
    }
    if (std::string error = CheckFiles(Info.word, files, 2, "a FILE and an OUT"); !error.empty()) {
        return error;
    }
    input = files[0];
    output = files[1];
    return CheckOutput(*this);
}

int ConvertCommand::Run(std::ostream& errors) const {
    return RunConversion(*this, errors);
}

}  // namespace lcd::cli
