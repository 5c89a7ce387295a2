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
#include "files/VisibleText.h"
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

// Every frame of a moving picture written to a file that keeps them all, unless one frame is asked for;
// nothing for a still picture, or for an output that holds one picture.
std::optional<std::vector<TimedFrame>> AnimationToConvert(const ConvertCommand& conversion) {
    if (!HoldsAnimation(conversion.output) || conversion.frame != 0 ||
        !MayHoldSeveralFrames(conversion.input)) {
        return std::nullopt;
    }
    const StandardErrorMuted quiet;
    return EveryFrameOfAMovingPicture(
        std::make_shared<const PictureFileBytes>(ReadPlayedFile(conversion.input)), conversion.picture);
}

// The frames of a moving picture; nothing for a still picture, an SVG included.
// A still picture is not read whole: a large PNG is decoded as a stream.
std::optional<PictureFrames> MovingPicture(const ConvertCommand& conversion) {
    if (!MayHoldSeveralFrames(conversion.input)) {
        return std::nullopt;
    }
    const StandardErrorMuted quiet;
    try {
        PictureFrames frames(std::make_shared<const PictureFileBytes>(ReadPlayedFile(conversion.input)),
                             conversion.picture);
        if (frames.FrameCount() > 1) {
            return frames;
        }
    } catch (const PictureNeedsGuiApplication&) {
    }
    return std::nullopt;
}

std::string Frames(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " frame" : " frames");
}

// One frame of a moving picture, and the line that says which it is.
struct OneFrame {
    PageBuffer pages;
    std::string said;
};

// The one frame of a moving picture that a single picture keeps: the one asked for, or the first; nothing
// for a still picture. Throws PictureError for a frame the picture does not have.
std::optional<OneFrame> OneFrameToConvert(const ConvertCommand& conversion) {
    std::optional<PictureFrames> frames = MovingPicture(conversion);
    const std::size_t count = frames ? frames->FrameCount() : 1;
    const std::string input = "'" + VisibleText(conversion.input) + "'";
    if (conversion.frame > count) {
        throw PictureError("convert --frame " + std::to_string(conversion.frame) + ": " + input + " has " +
                           Frames(count));
    }
    if (!frames) {
        return std::nullopt;
    }
    const std::size_t wanted = conversion.frame == 0 ? 1 : conversion.frame;
    std::optional<TimedFrame> frame;
    for (std::size_t i = 0; i < wanted; ++i) {
        const StandardErrorMuted quiet;
        frame = frames->Next();
    }
    return OneFrame{frame->pages, input + " has " + Frames(count) + "; " + VisibleText(conversion.output) +
                                      " holds frame " + std::to_string(wanted) +
                                      (conversion.frame == 0 ? " (--frame N takes another)" : "")};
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
        if (const std::optional<OneFrame> frame = OneFrameToConvert(conversion)) {
            SavePictureFile(conversion.output, frame->pages, conversion.file);
            errors << "lcdctl: " << frame->said << "\n";
            return ExitDone;
        }
        const GrayPicture picture = LoadPicture(conversion.input, conversion.picture.geometry);
        SavePictureFile(conversion.output, ToOneBit(picture, conversion.picture.tone), conversion.file,
                        picture.size);
    } catch (const std::exception& error) {
        errors << "lcdctl: " << error.what() << "\n";
        return ExitFailed;
    }
    return ExitDone;
}

}  // namespace lcd::cli
