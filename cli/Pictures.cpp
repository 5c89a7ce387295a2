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
#include "drawing/OneBit.h"
#include "drawing/PictureConverter.h"
#include "drawing/PictureError.h"
#include "drawing/PictureFiles.h"
#include "drawing/PictureFrames.h"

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

// Every frame of a moving picture (a GIF, WebP or animated PNG of more than one frame) converted for a C
// array, which keeps them all; nothing for a still picture, or for an output that holds one picture.
std::optional<std::vector<TimedFrame>> AnimationToConvert(const Conversion& conversion) {
    const std::optional<PictureFileFormat> format = PictureFileFormatFor(conversion.output);
    if (format != PictureFileFormat::CHeader && format != PictureFileFormat::CSource) {
        return std::nullopt;
    }
    const StandardErrorMuted quiet;
    std::optional<PictureFrames> frames;
    try {
        frames.emplace(std::make_shared<const PictureFileBytes>(ReadPlayedFile(conversion.input)),
                       conversion.options);
    } catch (const PictureNeedsGuiApplication&) {
        return std::nullopt;  // an SVG, which is still
    }
    if (frames->FrameCount() < 2) {
        return std::nullopt;
    }
    std::vector<TimedFrame> all;
    all.reserve(frames->FrameCount());
    while (std::optional<TimedFrame> frame = frames->Next()) {
        all.push_back(*frame);
    }
    return all;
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

int RunConversion(const Conversion& conversion, std::ostream& errors) {
    try {
        if (const auto animation = AnimationToConvert(conversion)) {
            SaveAnimationFile(conversion.output, *animation, conversion.file);
            return ExitDone;
        }
        const GrayPicture picture = LoadPicture(conversion.input, conversion.options.geometry);
        SavePictureFile(conversion.output, ToOneBit(picture, conversion.options.tone), conversion.file);
    } catch (const std::exception& error) {
        errors << "lcdctl: " << error.what() << "\n";
        return ExitFailed;
    }
    return ExitDone;
}

}  // namespace lcd::cli
