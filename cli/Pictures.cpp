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
#include "picture/PictureFormats.h"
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
std::optional<std::vector<TimedFrame>> AnimationToConvert(const ConvertCommand& conversion,
                                                          const std::string& input) {
    if (!HoldsAnimation(conversion.output) || conversion.frame != 0 || !MayHoldSeveralFrames(input)) {
        return std::nullopt;
    }
    const StandardErrorMuted quiet;
    return EveryFrameOfAMovingPicture(std::make_shared<const PictureFileBytes>(ReadPlayedFile(input)),
                                      conversion.picture);
}

// The frames of a moving picture; nothing for a still picture, an SVG included.
// A still picture is not read whole: a large PNG is decoded as a stream.
std::optional<PictureFrames> MovingPicture(const std::string& input, const PictureOptions& options) {
    if (!MayHoldSeveralFrames(input)) {
        return std::nullopt;
    }
    const StandardErrorMuted quiet;
    try {
        PictureFrames frames(std::make_shared<const PictureFileBytes>(ReadPlayedFile(input)), options);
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
    TimedFrame frame;
    std::string said;
};

// The one frame of a moving picture that a single picture keeps: the one asked for, or the first; nothing
// for a still picture. Throws PictureError for a frame the picture does not have.
std::optional<OneFrame> OneFrameToConvert(const ConvertCommand& conversion, const std::string& input) {
    std::optional<PictureFrames> frames = MovingPicture(input, conversion.picture);
    const std::size_t count = frames ? frames->FrameCount() : 1;
    const std::string quoted = "'" + VisibleText(input) + "'";
    if (conversion.frame > count) {
        throw PictureError("convert --frame " + std::to_string(conversion.frame) + ": " + quoted + " has " +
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
    return OneFrame{*frame, quoted + " has " + Frames(count) + "; " + VisibleText(conversion.output) +
                                " holds frame " + std::to_string(wanted) +
                                (conversion.frame == 0 ? " (--frame N takes another)" : "")};
}

// A still picture as the one frame it is.
TimedFrame StillToConvert(const ConvertCommand& conversion, const std::string& input) {
    const GrayPicture picture = LoadPicture(input, conversion.picture.geometry);
    return {ToOneBit(picture, conversion.picture.tone), {}, picture.size};
}

// Every input of a batch as its array, under the names BatchNames gives them; `said` gains the line for each
// moving picture of which one frame is kept.
std::vector<NamedPicture> BatchToConvert(const ConvertCommand& conversion, std::vector<std::string>& said) {
    const std::vector<std::string> names =
        BatchNames(conversion.inputs, conversion.file.name, conversion.output);
    std::vector<NamedPicture> pictures;
    for (std::size_t i = 0; i < conversion.inputs.size(); ++i) {
        const std::string& input = conversion.inputs[i];
        if (std::optional<std::vector<TimedFrame>> animation = AnimationToConvert(conversion, input)) {
            pictures.push_back({names[i], std::move(*animation), true});
        } else if (std::optional<OneFrame> frame = OneFrameToConvert(conversion, input)) {
            pictures.push_back({names[i], {frame->frame}, false});
            said.push_back(std::move(frame->said));
        } else {
            pictures.push_back({names[i], {StillToConvert(conversion, input)}, false});
        }
    }
    return pictures;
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
        if (conversion.inputs.size() > 1) {
            std::vector<std::string> said;
            SavePictureBatch(conversion.output, BatchToConvert(conversion, said), conversion.file);
            for (const std::string& line : said) {
                errors << "lcdctl: " << line << "\n";
            }
            return ExitDone;
        }
        const std::string& input = conversion.inputs.front();
        if (const auto animation = AnimationToConvert(conversion, input)) {
            SaveAnimationFile(conversion.output, *animation, conversion.file);
            return ExitDone;
        }
        if (const std::optional<OneFrame> frame = OneFrameToConvert(conversion, input)) {
            SavePictureFile(conversion.output, frame->frame.pages, conversion.file, frame->frame.size);
            errors << "lcdctl: " << frame->said << "\n";
            return ExitDone;
        }
        const TimedFrame still = StillToConvert(conversion, input);
        SavePictureFile(conversion.output, still.pages, conversion.file, still.size);
    } catch (const std::exception& error) {
        errors << "lcdctl: " << error.what() << "\n";
        return ExitFailed;
    }
    return ExitDone;
}

}  // namespace lcd::cli
