// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShowBMPCommand.h"

#include "bus/StopSignal.h"
#include "commands/Commands.h"
#include "files/VisibleText.h"
#include "session/BusCommands.h"
#include "session/CommandEvents.h"
#include "session/CommandState.h"

namespace lcd {

std::string ShowBMPCommand::Parse(Arguments arguments) {
    if (arguments.empty() || arguments.front().empty()) {
        return "bmp needs a FILE";
    }
    file = arguments.front();
    return NoArguments("bmp FILE", arguments.subspan(1));
}

void ShowBMPCommand::Prepare(Preparation& preparation) {
    auto read = std::make_shared<const BitmapToShow>(ReadBitmapToShow(file, QSize()));
    if (!read->note.empty()) {
        preparation.Warn(VisibleText(file) + ": " + read->note +
                         (read->otherSizeOrDepth ? " lcdctl image fits it to the display." : ""));
    }
    bitmap = std::move(read);
}

std::uint64_t ShowBMPCommand::ExpectedPortWrites() const {
    return WholeScreenSteps();
}

void ShowBMPCommand::Run(CommandContext& context) const {
    const std::shared_ptr<const BitmapToShow> read =
        bitmap ? bitmap : std::make_shared<const BitmapToShow>(ReadBitmapToShow(file, previewSize));
    context.events.BitmapRead(*read);
    context.stop.ThrowIfRequested();
    ShowBMPOnDisplay(context.bus, context.state.bitmap, read->fileBytes, read->byteCount);
}

}  // namespace lcd
