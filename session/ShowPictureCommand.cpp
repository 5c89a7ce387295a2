// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShowPictureCommand.h"

#include "bus/StopSignal.h"
#include "commands/Commands.h"
#include "picture/PictureConverter.h"
#include "session/PictureArguments.h"

namespace lcd {

std::span<const OptionRow<ShowPictureCommand>> ShowPictureCommand::Options() {
    static const std::vector<OptionRow<ShowPictureCommand>> options = PictureOptionRows<ShowPictureCommand>();
    return options;
}

std::string ShowPictureCommand::Parse(Arguments arguments) {
    std::vector<std::string> files;
    if (std::string error = ParseOptionsAndFiles(Info.word, arguments, Options(), *this, 1, "a FILE", files);
        !error.empty()) {
        return error;
    }
    file = files.front();
    return {};
}

void ShowPictureCommand::Prepare(Preparation& preparation) {
    grayPicture = std::make_shared<const GrayPicture>(preparation.DecodePicture(file, picture.geometry));
}

std::uint64_t ShowPictureCommand::ExpectedPortWrites() const {
    return WholeScreenSteps();
}

void ShowPictureCommand::Run(CommandContext& context) const {
    const GrayPicture decoded = grayPicture ? *grayPicture : LoadGrayPicture(file, picture.geometry);
    context.stop.ThrowIfRequested();
    ShowPictureOnDisplay(context.bus, decoded, picture.tone);
}

}  // namespace lcd
