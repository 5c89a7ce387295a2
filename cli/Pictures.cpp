#include "Pictures.h"

#include <QGuiApplication>
#include <exception>
#include <memory>
#include <ostream>

#include "QuietLibraries.h"
#include "Run.h"
#include "drawing/OneBit.h"
#include "drawing/PictureConverter.h"
#include "drawing/PictureError.h"
#include "drawing/PictureFiles.h"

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
        const GrayPicture picture = LoadPicture(conversion.input, conversion.options.geometry);
        SavePictureFile(conversion.output, ToOneBit(picture, conversion.options.tone), conversion.file);
    } catch (const std::exception& error) {
        errors << "lcdctl: " << error.what() << "\n";
        return ExitFailed;
    }
    return ExitDone;
}

}  // namespace lcd::cli
