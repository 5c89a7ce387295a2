// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShowPictureCommand.h"

#include "bus/StopSignal.h"
#include "commands/Commands.h"
#include "module/ModuleModel.h"
#include "picture/PictureConverter.h"
#include "session/PictureArguments.h"

namespace lcd {
namespace {

// What the module's RAM holds, page by page in the display's layout: every byte the tool sent there, as
// the model of the module that follows the tool's every step keeps it.
PageBuffer SentPages(const ModuleSnapshot& module) {
    PageBuffer pages{};
    for (int page = 0; page < DisplayPages; ++page) {
        for (int column = 0; column < DisplayColumns; ++column) {
            // column / ControllerColumns picks the controller, and each controller's RAM is laid
            // out page by page, ControllerColumns bytes wide. With ControllerColumns = C, display
            // column C+3 on page 2 reads controller 1's ram[2·C+3] and lands at
            // pages[2·DisplayColumns+C+3].
            const auto& ram = module.controllers[static_cast<std::size_t>(column / ControllerColumns)].ram;
            pages[static_cast<std::size_t>(page * DisplayColumns + column)] =
                ram[static_cast<std::size_t>(page * ControllerColumns + column % ControllerColumns)];
        }
    }
    return pages;
}

}  // namespace

std::span<const OptionRow<ShowPictureCommand>> ShowPictureCommand::Options() {
    // The rows are built once, on the first call, and the static keeps the returned span valid.
    static const std::vector<OptionRow<ShowPictureCommand>> options = [] {
        std::vector<OptionRow<ShowPictureCommand>> rows = PictureOptionRows<ShowPictureCommand>();
        rows.push_back(CanvasSizeRow<ShowPictureCommand>());
        // --at comes after the shared picture rows and the canvas size row.
        rows.push_back({"--at", "X,Y",
                        "where the picture's top left pixel lands (default 0,0): only the pages\n"
                        "it covers are sent, a page it covers in part keeping its other rows",
                        [](ShowPictureCommand& command, std::string_view value) {
                            return ParsePlace(value, command.at);
                        }});
        return rows;
    }();
    return options;
}

std::string ShowPictureCommand::Parse(Arguments arguments) {
    std::vector<std::string> files;
    if (std::string error = ParseOptionsAndFiles(Info.word, arguments, Options(), *this, 1, "a FILE", files);
        !error.empty()) {
        return error;
    }
    // files.front() is read only after the parse has returned no error.
    file = files.front();
    const CanvasSize size = picture.geometry.canvas;
    // The place is checked only after every option has been parsed, since --size and --at may come
    // in either order.
    if (!FitsOnDisplay(size, at)) {
        return "image --at " + std::to_string(at.x) + "," + std::to_string(at.y) + " puts the " +
               std::to_string(size.width) + "x" + std::to_string(size.height) +
               " picture past the 128x64 display's edge";
    }
    return {};
}

void ShowPictureCommand::Prepare(Preparation& preparation) {
    // The file is decoded here once and shared, and Run then sends this picture instead of
    // decoding it again.
    grayPicture = std::make_shared<const GrayPicture>(preparation.DecodePicture(file, picture.geometry));
}

std::uint64_t ShowPictureCommand::ExpectedPortWrites() const {
    // A placed picture sends only the pages it covers, so it needs its own step count rather than
    // a whole screen's.
    return Placed() ? PlacedPictureSteps(picture.geometry.canvas, at) : WholeScreenSteps();
}

bool ShowPictureCommand::Placed() const {
    // The default, a whole-display canvas at 0,0, takes the whole-screen path; any other size or
    // place is placed.
    return !picture.geometry.canvas.IsDisplay() || at != PicturePlace{};
}

void ShowPictureCommand::Run(CommandContext& context) const {
    const GrayPicture decoded = grayPicture ? *grayPicture : LoadGrayPicture(file, picture.geometry);
    // The stop is checked after a possibly slow decode and before anything is written.
    context.stop.ThrowIfRequested();
    if (Placed()) {
        // The module's current RAM is passed in, so a page the picture covers only in part keeps
        // its other rows.
        ShowPlacedPicture(context.bus, decoded, picture.tone, at, SentPages(context.module.Snapshot()));
    } else {
        ShowPictureOnDisplay(context.bus, decoded, picture.tone);
    }
}

}  // namespace lcd
