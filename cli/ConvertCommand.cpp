// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConvertCommand.h"

#include <algorithm>
#include <ostream>

#include "Pictures.h"
#include "Run.h"
#include "files/VisibleText.h"
#include "picture/PictureFormats.h"
#include "session/PictureArguments.h"

namespace lcd::cli {
namespace {

// Starts from the shared picture rows, then adds the canvas size row and convert's own rows.
// Options builds this once.
std::vector<OptionRow<ConvertCommand>> ConvertOptionRows() {
    std::vector<OptionRow<ConvertCommand>> rows = PictureOptionRows<ConvertCommand>();
    rows.push_back(CanvasSizeRow<ConvertCommand>());
    rows.push_back({"--frame", "N",
                    "only frame N of a moving picture, counted from 1 (default: every frame into a C\n"
                    "array, the first into any other format)",
                    [](ConvertCommand& command, std::string_view value) {
                        // WholeNumber yields nothing for text that isn't a number. 0 is refused
                        // too, since frames count from 1.
                        const std::optional<unsigned> frame = WholeNumber(value);
                        if (!frame || *frame == 0) {
                            return "convert --frame needs a frame number from 1 up, not '" +
                                   VisibleText(value) + "'";
                        }
                        command.frame = *frame;
                        return std::string();
                    }});
    rows.push_back({"--name", "NAME",
                    "the C array's or X bitmap's name (default: OUT's base name); for several\n"
                    "FILEs, what each array's name starts with, before _ and its FILE's name",
                    [](ConvertCommand& command, std::string_view value) {
                        if (!IsCIdentifier(value)) {
                            return "--name needs a C identifier (letters, digits and _, not starting with a "
                                   "digit or _, no keyword), not '" +
                                   VisibleText(value) + "'";
                        }
                        // The name is stored here without regard to OUT. CheckOutput rejects it
                        // later if OUT's format takes no name.
                        command.file.name = std::string(value);
                        return std::string();
                    }});
    rows.push_back({"--progmem", "", "the C array in an AVR's program memory (PROGMEM)",
                    [](ConvertCommand& command, std::string_view) {
                        // Checked against OUT's format only once OUT is known, in CheckOutput.
                        command.file.progmem = true;
                        return std::string();
                    }});
    rows.push_back({"--compress", "",
                    "a C array of the first frame whole and the runs of bytes each later frame\n"
                    "changes, as play sends them, with NAME_apply and NAME_send to play them",
                    [](ConvertCommand& command, std::string_view) {
                        // Checked in CheckOutput like --progmem: the format must have a batch
                        // encoder.
                        command.file.compress = true;
                        return std::string();
                    }});
    return rows;
}

// ".h or .c": the extensions of the formats that have the property.
template <typename Property>
std::string ExtensionsWhere(Property PictureFormat::*property) {
    std::vector<std::string_view> extensions;
    for (const PictureFormat* format : PictureFormats()) {
        if (static_cast<bool>(format->*property)) {
            extensions.push_back(format->extension);
        }
    }
    std::string text;
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == extensions.size() ? " or " : ", ") + std::string(extensions[i]);
    }
    return text;
}

// The converter's output file: its extension names a format, and --name and --progmem fit that format.
std::string CheckOutput(const ConvertCommand& conversion) {
    // A null result means OUT's extension names no known format. Every later check needs the
    // format, so this one comes first.
    const PictureFormat* format = PictureFormatFor(conversion.output);
    if (format == nullptr) {
        return "convert OUT must end in one of " + PictureFileExtensions() + ", not '" +
               VisibleText(conversion.output) + "'";
    }
    // The checks run in a fixed order, and only the first that fails is reported.
    if (conversion.file.progmem && !format->programMemory) {
        return "--progmem puts a C array in program memory: OUT must end in " +
               ExtensionsWhere(&PictureFormat::programMemory);
    }
    if (conversion.file.compress && format->encodeBatch == nullptr) {
        return "--compress writes a moving picture's changes into a C array: OUT must end in " +
               ExtensionsWhere(&PictureFormat::encodeBatch);
    }
    // Several inputs need a format that can encode a batch, since each input becomes its own array
    // in one file.
    if (conversion.inputs.size() > 1 && format->encodeBatch == nullptr) {
        return "convert writes several FILEs into one " + ExtensionsWhere(&PictureFormat::encodeBatch) +
               " file, an array each; '" + VisibleText(conversion.output) + "' is none";
    }
    if (!conversion.file.name.empty() && !format->named) {
        return "--name names the data of a " + ExtensionsWhere(&PictureFormat::named) +
               " file, and OUT is none of them";
    }
    return {};
}

}  // namespace

std::span<const OptionRow<ConvertCommand>> ConvertCommand::Options() {
    // The function-local static is built on the first call, so the returned span stays valid for
    // the rest of the program.
    static const std::vector<OptionRow<ConvertCommand>> options = ConvertOptionRows();
    return options;
}

std::string ConvertCommand::Parse(Arguments arguments) {
    std::vector<std::string> files;
    // OptionOrder::Anywhere lets options stand between the file words. Those words are gathered
    // into files in order.
    if (std::string error =
            ParseOptions(Info.word, arguments, Options(), OptionOrder::Anywhere, *this, files);
        !error.empty()) {
        return error;
    }
    // However many FILEs come before OUT: at least one.
    if (std::string error =
            CheckFiles(Info.word, files, std::max<std::size_t>(files.size(), 2), "a FILE and an OUT");
        !error.empty()) {
        return error;
    }
    // The last word is OUT, and every word before it is an input, in order. At least two words are
    // present at this point.
    output = files.back();
    files.pop_back();
    inputs = std::move(files);
    // The format checks need both inputs and output, so they come after both are set.
    return CheckOutput(*this);
}

int ConvertCommand::Run(std::ostream& errors) const {
    return RunConversion(*this, errors);
}

}  // namespace lcd::cli
