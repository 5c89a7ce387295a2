// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pictures.h"

#include <QGuiApplication>
#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "QuietLibraries.h"
#include "Run.h"
#include "picture/OneBit.h"
#include "picture/PictureConverter.h"
#include "picture/PictureError.h"
#include "picture/PictureFiles.h"
#include "picture/PictureFrames.h"

namespace lcd::cli {
namespace {

void MakeGuiApplication() {
    // The -platform argument outweighs QT_QPA_PLATFORM, so a session's own setting (xcb, wayland) can
    // neither fail for want of a display nor open a connection lcdctl does not need.
    static int argc = 3;
    static char name[] = "lcdctl";
    static char platformOption[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, platformOption, platform, nullptr};
    static const std::unique_ptr<QGuiApplication> application = std::make_unique<QGuiApplication>(argc, argv);
}

// Every frame of a moving picture written to a file that keeps them all; nothing for a still picture, or
// for an output that holds one picture.
std::optional<std::vector<TimedFrame>> AnimationToConvert(const ConvertCommand& conversion) {
    if (!HoldsAnimation(conversion.output)) {
        return std::nullopt;
    }
    const StandardErrorMuted quiet;
    return EveryFrameOfAMovingPicture(
        std::make_shared<const PictureFileBytes>(ReadPlayedFile(conversion.input)), conversion.picture);
}

}  // namespace

GrayPicture LoadPicture(const std::string& path, const PictureGeometry& geometry) {
    const StandardErrorMuted quiet;
    try {
        return LoadGrayPicture(path, geometry);
    } catch (const PictureNeedsGuiApplication&) {
        MakeGuiApplication();
        return LoadGrayPicture(path, geometry);
    }
}

std::shared_ptr<const PictureFileBytes> ReadPictureToPlay(const std::string& path,
                                                          const PictureOptions& options) {
    const StandardErrorMuted quiet;
    auto picture = std::make_shared<const PictureFileBytes>(ReadPlayedFile(path));
    const auto decodeEveryFrame = [&] {
        PictureFrames frames(picture, options);
        while (frames.DecodeNext()) {
        }
    };
    try {
        decodeEveryFrame();
    } catch (const PictureNeedsGuiApplication&) {
        MakeGuiApplication();
        decodeEveryFrame();
    }
    return picture;
}

int RunConversion(const ConvertCommand& conversion, std::ostream& errors) {
    try {
        if (const auto animation = AnimationToConvert(conversion)) {
            SaveAnimationFile(conversion.output, *animation, conversion.file);
            return ExitDone;
        }
        const GrayPicture picture = LoadPicture(conversion.input, conversion.picture.geometry);
        SavePictureFile(conversion.output, ToOneBit(picture, conversion.picture.tone), conversion.file);
    } catch (const std::exception& error) {
        errors << "lcdctl: " << error.what() << "\n";
        return ExitFailed;
    }
    return ExitDone;
}

}  // namespace lcd::cli
