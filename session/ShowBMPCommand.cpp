// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShowBMPCommand.h"

#include <limits>

#include "bus/StopSignal.h"
#include "commands/Commands.h"
#include "files/VisibleText.h"
#include "session/BusCommands.h"
#include "session/CommandEvents.h"
#include "session/CommandState.h"

namespace lcd {
namespace {

// The bitmap read by Show BMP's rule with its whole picture, which is decoded whole anyway, scaled down
// into the preview's place; the whole is freed on return.
BitmapToShow ReadWithPreviewIn(const std::string& file, QSize place) {
    if (place.isEmpty()) {
        return ReadBitmapToShow(file, place);
    }
    constexpr int Unbounded = std::numeric_limits<int>::max();
    BitmapToShow read = ReadBitmapToShow(file, QSize(Unbounded, Unbounded));
    const QSize whole = read.preview.size();
    if (whole.width() > place.width() || whole.height() > place.height()) {
        // At least a pixel each way, however thin the picture.
        const QSize fitted = whole.scaled(place, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        read.preview = read.preview.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return read;
}

}  // namespace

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
        bitmap ? bitmap : std::make_shared<const BitmapToShow>(ReadWithPreviewIn(file, previewSize));
    context.events.BitmapRead(*read);
    context.stop.ThrowIfRequested();
    ShowBMPOnDisplay(context.bus, context.state.bitmap, read->fileBytes, read->byteCount);
}

}  // namespace lcd
