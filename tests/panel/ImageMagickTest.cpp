// SPDX-License-Identifier: GPL-3.0-or-later
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "OutsideProgram.h"
#include "PanelFixture.h"

namespace lcd::testing {

// The pictures the window saves, opened with ImageMagick: what a paint program or a script sees.
class ImageMagickTest : public QObject {
    Q_OBJECT
  private slots:
    void readsTheSavedPicturesPixelForPixel();
};

namespace {

// Runs one of ImageMagick's tools and returns what it printed; empty, with what it said in the test's
// log, when it failed.
QString ImageMagick(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("%s %s failed: %s", qPrintable(tool), qPrintable(arguments.join(' ')),
                 qPrintable(process.errorString() + " " + QString::fromUtf8(process.readAllStandardError())));
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The dark pixels ImageMagick's "convert FILE txt:-" lists: one line "x,y: (r,g,b...) #RRGGBB name" each.
QString DarkPixelsMismatch(const QString& text, const ModuleSnapshot& snapshot) {
    static const QRegularExpression line(R"(^(\d+),(\d+): \(\s*([0-9.]+))");
    int seen = 0;
    for (const QString& row : text.split('\n')) {
        const QRegularExpressionMatch match = line.match(row);
        if (!match.hasMatch()) {
            continue;
        }
        const int x = match.captured(1).toInt();
        const int y = match.captured(2).toInt();
        const bool dark = match.captured(3).toDouble() < 128;
        if (dark != snapshot.PixelOn(x, y)) {
            return QString("pixel %1,%2: ImageMagick reads it %3").arg(x).arg(y).arg(dark ? "dark" : "light");
        }
        ++seen;
    }
    return seen == 128 * 64 ? QString() : QString("ImageMagick listed %1 pixels").arg(seen);
}

}  // namespace

void ImageMagickTest::readsTheSavedPicturesPixelForPixel() {
    for (const char* tool : {"identify", "convert"}) {
        QVERIFY2(OnPath(tool), MissingProgram(tool, "imagemagick").c_str());
    }
    PanelFixture panel;
    panel.SetDelay("0");
    QVERIFY(panel.ClickAndWait("Button2"));  // display on, cleared, banner
    const ModuleSnapshot banner = panel.form->Module().Snapshot();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    for (const QString name : {"picture.bmp", "picture.png"}) {
        const QString path = folder.filePath(name);
        panel.dialogs->saveAs = path;
        QVERIFY(panel.TriggerModuleMenu("Save picture..."));
        QVERIFY(panel.shown.isEmpty());
        // ImageMagick's %z says 8 for any PNG; SaveTest reads the one bit a pixel from the file itself.
        const QString shape = ImageMagick("identify", {"-format", "%w %h %[type] %z", path});
        QCOMPARE(shape, name.endsWith(".bmp") ? QString("128 64 Bilevel 1") : QString("128 64 Bilevel 8"));
        const QString pixels = ImageMagick("convert", {path, "-colorspace", "Gray", "-depth", "8", "txt:-"});
        QCOMPARE(DarkPixelsMismatch(pixels, banner), QString());
    }
}

}  // namespace lcd::testing

QTEST_MAIN(lcd::testing::ImageMagickTest)
#include "ImageMagickTest.moc"
