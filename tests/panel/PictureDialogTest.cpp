// SPDX-License-Identifier: GPL-3.0-or-later
// Picture from file...: the dialog's preview, its options, Send to display and Save as, on pictures drawn
// by hand whose display picture is known at a glance.

#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <functional>

#include "PanelFixture.h"
#include "commands/Commands.h"
#include "panel/PictureDialog.h"
#include "panel/PicturePreview.h"

namespace lcd::testing {

class PictureDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void openingShowsThePictureUnderItsNameAsTheModuleWillShowIt();
    void theDialogShowsAtOnceThatItReadsAndClosingItAbandonsTheReading();
    void opensBesideTheWindowOnTheSideWithRoom_data();
    void opensBesideTheWindowOnTheSideWithRoom();
    void toneControlsRedrawAtOnceFromThePictureAlreadyRead();
    void anotherLayoutIsMadeFromTheBytesFirstRead();
    void sendToDisplaySendsWhatThePreviewShowsAsACommand();
    void sendWithABadDelayReportsItAsEveryCommandDoes();
    void aCanvasShowsAndIsSentAtItsPlace();
    void theBackgroundAndTheCropChangeThePreview();
    void theToneSlidersRedrawAtOnce();
    void saveAsWritesEveryFormat_data();
    void saveAsWritesEveryFormat();
    void modulesSavePictureOffersEveryFormat();
    void aBadPictureGivesOneMessageAndChangesNothing_data();
    void aBadPictureGivesOneMessageAndChangesNothing();
};

namespace {

// A 4 x 2 picture, black at (0, 0), (1, 0) and (3, 1). Contained on the display it is 32 times larger:
// every pixel a 32 x 32 block.
const QByteArray BlocksPbm = "P1\n4 2\n1 1 0 0\n0 0 0 1\n";
// The same size, black at (2, 0) alone.
const QByteArray OtherPbm = "P1\n4 2\n0 0 1 0\n0 0 0 0\n";

// The display picture whose 32 x 32 block (x, y) of the 4 x 2 grid is lit where blackAt says so.
PageBuffer Blocks(const std::function<bool(int, int)>& blackAt) {
    PageBuffer pages{};
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            if (blackAt(x / 32, y / 32)) {
                pages[static_cast<std::size_t>((y / 8) * 128 + x)] |= static_cast<std::uint8_t>(1 << (y % 8));
            }
        }
    }
    return pages;
}

bool SourceBlack(int x, int y) {
    return (y == 0 && x <= 1) || (y == 1 && x == 3);
}

PageBuffer AllLit() {
    PageBuffer pages;
    pages.fill(0xFF);
    return pages;
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

PictureDialog* Dialog(const PanelFixture& panel) {
    return panel.Find<PictureDialog>("PictureDialog");
}

template <typename Control>
Control* In(const PictureDialog* dialog, const char* name) {
    return dialog->findChild<Control*>(name);
}

// Does what a person does and waits until the dialog has the newest layout it asked for: the loader's
// answer, an event, not a time.
bool DoAndSettle(const PictureDialog* dialog, const std::function<void()>& action) {
    QSignalSpy settled(dialog, &PictureDialog::Settled);
    action();
    return settled.wait(60000);
}

// Module > Picture from file..., the file chosen, and the dialog settled.
PictureDialog* OpenPicture(const PanelFixture& panel, const QString& path) {
    panel.dialogs->openAnswer = path;
    QAction* open = panel.form->findChild<QAction*>("PictureFromFileAction");
    if (open == nullptr) {
        return nullptr;
    }
    const PictureDialog* before = Dialog(panel);
    if (before == nullptr) {
        open->trigger();  // the dialog is made here, and asks for the file at once
        PictureDialog* made = Dialog(panel);
        QSignalSpy settled(made, &PictureDialog::Settled);
        return made != nullptr && settled.wait(60000) ? made : nullptr;
    }
    return DoAndSettle(before, [open] { open->trigger(); }) ? Dialog(panel) : nullptr;
}

}  // namespace

void PictureDialogTest::openingShowsThePictureUnderItsNameAsTheModuleWillShowIt() {
    QTemporaryDir folder;
    WriteBytes(folder.filePath("blocks.pbm"), BlocksPbm);
    PanelFixture panel;
    PictureDialog* dialog = OpenPicture(panel, folder.filePath("blocks.pbm"));
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QString("Picture from file - blocks.pbm"));
    QVERIFY(panel.shown.isEmpty());
    QVERIFY(panel.dialogs->openFilters.first().contains("*.png"));
    QVERIFY(panel.dialogs->openFilters.first().contains("*.jpg"));
    QVERIFY(panel.dialogs->openFilters.first().contains("*.svg"));

    QCOMPARE(dialog->Options(), PictureOptions{});
    QVERIFY(dialog->Preview().Shown() == Blocks(SourceBlack));
    // Twice the size, in the module's colours: a lit dot is darker than an unlit one.
    const QImage image = dialog->Preview().Image();
    QCOMPARE(image.size(), QSize(256, 128));
    QVERIFY(qGray(image.pixel(0, 0)) < qGray(image.pixel(255, 0)));
    QCOMPARE(image.pixel(0, 0), image.pixel(127, 63));
    QCOMPARE(image.pixel(255, 0), image.pixel(128, 63));
    QVERIFY(In<QPushButton>(dialog, "SendButton")->isEnabled());
    QCOMPARE(panel.form->Module().Snapshot().stepCount, std::uint64_t{0});  // nothing sent before Send
}

// The reading of a large picture takes a while: the dialog says so from the moment it is asked for, and
// closing it abandons the reading. The test looks before it lets the loader's answer in, whenever the
// loader's thread gets to the file.
void PictureDialogTest::theDialogShowsAtOnceThatItReadsAndClosingItAbandonsTheReading() {
    QTemporaryDir folder;
    const QString path = folder.filePath("blocks.pbm");
    WriteBytes(path, BlocksPbm);
    PanelFixture panel;
    panel.dialogs->openAnswer = path;
    panel.form->findChild<QAction*>("PictureFromFileAction")->trigger();
    PictureDialog* dialog = Dialog(panel);
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isVisible());
    QCOMPARE(In<QLabel>(dialog, "PictureState")->text(), QString("Reading the picture..."));
    QVERIFY(!In<QPushButton>(dialog, "SendButton")->isEnabled());
    QVERIFY(In<QPushButton>(dialog, "CloseButton")->isEnabled());

    QVERIFY(DoAndSettle(
        dialog, [dialog] { QTest::mouseClick(In<QPushButton>(dialog, "CloseButton"), Qt::LeftButton); }));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QString("Picture from file"));
    QVERIFY(panel.shown.isEmpty());
    // Asked for again, the file is read afresh.
    QVERIFY(OpenPicture(panel, path) != nullptr);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QString("Picture from file - blocks.pbm"));
    QVERIFY(dialog->Preview().Shown() == Blocks(SourceBlack));
}

enum class Side { Right, Left, Neither };

void PictureDialogTest::opensBesideTheWindowOnTheSideWithRoom_data() {
    // How far across the screen the window sits: 0 at its left edge, 1 at its right edge.
    QTest::addColumn<double>("across");
    QTest::addColumn<Side>("side");
    // On the test's 1600 x 900 screen, the window (some 680 wide) and the dialog (some 600 wide) fit side
    // by side with the window at either edge, not with the window in the middle.
    QTest::newRow("room on the right") << 0.0 << Side::Right;
    QTest::newRow("room on the left only") << 1.0 << Side::Left;
    QTest::newRow("room on neither side") << 0.5 << Side::Neither;
}

void PictureDialogTest::opensBesideTheWindowOnTheSideWithRoom() {
    QFETCH(double, across);
    QFETCH(Side, side);
    QTemporaryDir folder;
    WriteBytes(folder.filePath("blocks.pbm"), BlocksPbm);
    PanelFixture panel;
    const QRect screen = panel.form->screen()->availableGeometry();
    QCOMPARE(screen, QRect(0, 0, 1600, 900));  // tests/panel/CMakeLists.txt sets it
    panel.form->show();                        // with its frame, which the dialog's will be as wide as
    const int windowLeft = static_cast<int>(across * (screen.width() - panel.form->frameGeometry().width()));
    panel.form->move(windowLeft, 100);
    const QRect window = panel.form->frameGeometry();
    QCOMPARE(window.left(), windowLeft);

    const PictureDialog* dialog = OpenPicture(panel, folder.filePath("blocks.pbm"));
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isVisible());
    const QRect placed = dialog->frameGeometry();
    const QString where = QString("dialog at %1..%2, window at %3..%4")
                              .arg(placed.left())
                              .arg(placed.right())
                              .arg(window.left())
                              .arg(window.right());
    // The frame is put round the dialog when it is shown, which may shift it by the frame's width.
    const int frame = window.width() - panel.form->width();
    QVERIFY2(screen.adjusted(-frame, -frame, frame, frame).contains(placed), qPrintable(where));
    QVERIFY2(qAbs(placed.top() - window.top()) <= frame, qPrintable(where));
    switch (side) {
        case Side::Right:
            QVERIFY2(placed.left() > window.right(), qPrintable(where));
            break;
        case Side::Left:
            QVERIFY2(placed.right() < window.left(), qPrintable(where));
            break;
        case Side::Neither:
            // Against the edge of the screen on the side with more room, over the window as little as can be.
            QVERIFY2(qAbs(placed.right() - screen.right()) <= frame, qPrintable(where));
            break;
    }
}

void PictureDialogTest::toneControlsRedrawAtOnceFromThePictureAlreadyRead() {
    QTemporaryDir folder;
    const QString path = folder.filePath("blocks.pbm");
    WriteBytes(path, BlocksPbm);
    PanelFixture panel;
    PictureDialog* dialog = OpenPicture(panel, path);
    QVERIFY(dialog != nullptr);
    QVERIFY(QFile::remove(path));  // the tone is made from the gray picture kept, never from the file

    In<QCheckBox>(dialog, "InvertBox")->setChecked(true);
    QVERIFY(dialog->Preview().Shown() == Blocks([](int x, int y) { return !SourceBlack(x, y); }));
    In<QSlider>(dialog, "ThresholdSlider")->setValue(255);  // inverted black is white: 255 is below no level
    QCOMPARE(In<QLabel>(dialog, "ThresholdValue")->text(), QString("255"));
    QVERIFY(dialog->Preview().Shown() == Blocks([](int x, int y) { return !SourceBlack(x, y); }));
    In<QCheckBox>(dialog, "InvertBox")->setChecked(false);
    In<QSlider>(dialog, "ThresholdSlider")->setValue(0);  // nothing is below 0
    QVERIFY(dialog->Preview().Shown() == PageBuffer{});
    In<QComboBox>(dialog, "DitherBox")->setCurrentText("bayer");
    In<QSlider>(dialog, "ThresholdSlider")->setValue(128);
    QVERIFY(dialog->Preview().Shown() == Blocks(SourceBlack));  // black and white stay as they are
    QCOMPARE(dialog->Options().tone, (PictureTone{false, 128, Dither::Bayer}));
    QVERIFY(In<QPushButton>(dialog, "SendButton")->isEnabled());
    QVERIFY(panel.shown.isEmpty());
}

void PictureDialogTest::anotherLayoutIsMadeFromTheBytesFirstRead() {
    QTemporaryDir folder;
    const QString path = folder.filePath("blocks.pbm");
    WriteBytes(path, BlocksPbm);
    PanelFixture panel;
    PictureDialog* dialog = OpenPicture(panel, path);
    QVERIFY(dialog != nullptr);
    WriteBytes(path, OtherPbm);  // what was read first is what is laid out again

    auto* rotation = In<QComboBox>(dialog, "RotationBox");
    auto* send = In<QPushButton>(dialog, "SendButton");
    QVERIFY(DoAndSettle(dialog, [&] {
        rotation->setCurrentText("180");
        // Until the new layout is there, the preview shows the old one: nothing is sent meanwhile.
        QVERIFY(!send->isEnabled());
    }));
    QVERIFY(dialog->Preview().Shown() == Blocks([](int x, int y) { return SourceBlack(3 - x, 1 - y); }));
    QVERIFY(send->isEnabled());
    QVERIFY(DoAndSettle(dialog, [&] { In<QComboBox>(dialog, "FlipBox")->setCurrentText("h"); }));
    QVERIFY(dialog->Preview().Shown() == Blocks([](int x, int y) { return SourceBlack(x, 1 - y); }));
    QVERIFY(DoAndSettle(dialog, [&] {
        rotation->setCurrentText("0");
        In<QComboBox>(dialog, "FlipBox")->setCurrentText("none");
        In<QComboBox>(dialog, "FitBox")->setCurrentText("none");  // 1:1, centred: four pixels in the middle
    }));
    PageBuffer middle{};
    for (const auto& [x, y] : {std::pair{62, 31}, std::pair{63, 31}, std::pair{65, 32}}) {
        middle[static_cast<std::size_t>((y / 8) * 128 + x)] |= static_cast<std::uint8_t>(1 << (y % 8));
    }
    QVERIFY(dialog->Preview().Shown() == middle);
    QVERIFY(panel.shown.isEmpty());
}

void PictureDialogTest::sendToDisplaySendsWhatThePreviewShowsAsACommand() {
    QTemporaryDir folder;
    // A left-to-right ramp of gray, 128 x 64, dithered: what is sent must be the preview to the pixel.
    QByteArray ramp = "P5\n128 64\n255\n";
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            ramp.append(static_cast<char>(x * 2));
        }
    }
    WriteBytes(folder.filePath("ramp.pgm"), ramp);
    PanelFixture panel;
    panel.SetDelay("0");
    QVERIFY(panel.ClickAndWait("Button2"));  // the display switched on
    PictureDialog* dialog = OpenPicture(panel, folder.filePath("ramp.pgm"));
    QVERIFY(dialog != nullptr);
    In<QComboBox>(dialog, "DitherBox")->setCurrentText("floyd-steinberg");
    In<QSlider>(dialog, "ThresholdSlider")->setValue(100);
    const PageBuffer previewed = dialog->Preview().Shown();
    QVERIFY(previewed != PageBuffer{} && previewed != AllLit());

    auto* send = In<QPushButton>(dialog, "SendButton");
    QSignalSpy ended(panel.form.get(), &TForm1::CommandEnded);
    QTest::mouseClick(send, Qt::LeftButton);
    QVERIFY(!send->isEnabled());  // one command at a time
    QVERIFY(ended.wait(60000));
    QCOMPARE(ended.first().first().value<RunOutcome>(), RunOutcome::Done);
    QVERIFY(panel.shown.isEmpty());
    QVERIFY(send->isEnabled());
    QVERIFY(panel.form->Module().Snapshot().VisiblePages() == previewed);
    QCOMPARE(panel.form->Recorder().StepCount(),
             ExpectedPortWrites(CommandRequest{ShowPictureCommand{}}));  // this one only
    const QString status = panel.Find<QLabel>("StatusLine")->text();
    QVERIFY2(status.contains("Show picture done"), qPrintable(status));
}

// The 4 x 2 blocks on an 8 x 4 canvas are each pixel doubled; at 4,2 they cover rows 2-5 of page 0 and
// columns 4-11. The preview shows them there on an unlit display; the module gets page 0 alone, its other
// rows kept as they were.
void PictureDialogTest::aCanvasShowsAndIsSentAtItsPlace() {
    QTemporaryDir folder;
    WriteBytes(folder.filePath("blocks.pbm"), BlocksPbm);
    PanelFixture panel;
    panel.SetDelay("0");
    QVERIFY(panel.ClickAndWait("Button2"));  // the display switched on
    PictureDialog* dialog = OpenPicture(panel, folder.filePath("blocks.pbm"));
    QVERIFY(dialog != nullptr);
    QVERIFY(DoAndSettle(dialog, [&] {
        In<QSpinBox>(dialog, "CanvasWidthBox")->setValue(8);
        In<QSpinBox>(dialog, "CanvasHeightBox")->setValue(4);
    }));
    In<QSpinBox>(dialog, "AtXBox")->setValue(4);
    In<QSpinBox>(dialog, "AtYBox")->setValue(2);
    QCOMPARE(In<QSpinBox>(dialog, "AtXBox")->maximum(), 120);  // the canvas stays on the display
    QCOMPARE(In<QSpinBox>(dialog, "AtYBox")->maximum(), 60);
    PageBuffer placed{};
    for (int column = 4; column < 12; ++column) {
        // Source pixel (column - 4) / 2 of row 0 lights rows 2-3, of row 1 rows 4-5.
        const int x = (column - 4) / 2;
        placed[static_cast<std::size_t>(column)] =
            static_cast<std::uint8_t>((SourceBlack(x, 0) ? 0x0C : 0) | (SourceBlack(x, 1) ? 0x30 : 0));
    }
    QVERIFY(dialog->Preview().Shown() == placed);

    const PageBuffer before = panel.form->Module().Snapshot().VisiblePages();
    QSignalSpy ended(panel.form.get(), &TForm1::CommandEnded);
    QTest::mouseClick(In<QPushButton>(dialog, "SendButton"), Qt::LeftButton);
    QVERIFY(ended.wait(60000));
    QCOMPARE(ended.first().first().value<RunOutcome>(), RunOutcome::Done);
    QCOMPARE(panel.form->Recorder().StepCount(), PlacedPictureSteps({8, 4}, {4, 2}));  // this one only
    const PageBuffer after = panel.form->Module().Snapshot().VisiblePages();
    for (std::size_t at = 0; at < after.size(); ++at) {
        const std::size_t column = at % 128;
        if (at < 128 && column >= 4 && column < 12) {
            QCOMPARE(after[at] & 0x3C, placed[at]);
            QCOMPARE(after[at] & 0xC3, before[at] & 0xC3);
        } else {
            QCOMPARE(after[at], before[at]);
        }
    }
}

// A white logo (the left half of a 2:1 picture, so that it fills the display) on a clear right half: blank
// on white; on auto the clear half lights, at once. Then the same picture cut by cover from a 4:1 one.
void PictureDialogTest::theBackgroundAndTheCropChangeThePreview() {
    QTemporaryDir folder;
    QImage logo(8, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 8; ++x) {
            logo.setPixel(x, y, x < 2 ? qRgba(255, 255, 255, 255) : qRgba(255, 255, 255, 0));
        }
    }
    QVERIFY(logo.save(folder.filePath("logo.png")));
    PanelFixture panel;
    PictureDialog* dialog = OpenPicture(panel, folder.filePath("logo.png"));
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->Preview().Shown() == PageBuffer{});  // contained, 128 x 32: white on white
    In<QComboBox>(dialog, "BackgroundBox")->setCurrentText("auto");
    QCOMPARE(dialog->Options().tone.background, Background::Auto);
    // The logo is columns 0-31 of rows 16-47; the clear rest of those rows lies on black.
    const auto inPicture = [](int y) { return y >= 16 && y < 48; };
    const PageBuffer shown = dialog->Preview().Shown();
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            const bool lit = (shown[static_cast<std::size_t>((y / 8) * 128 + x)] >> (y % 8)) & 1;
            QVERIFY2(lit == (inPicture(y) && x >= 32), qPrintable(QString("at %1, %2").arg(x).arg(y)));
        }
    }

    // Covered, the 4:1 picture is 256 x 64: left keeps the white logo and the clear part after it.
    QVERIFY(DoAndSettle(dialog, [&] {
        In<QComboBox>(dialog, "FitBox")->setCurrentText("cover");
        In<QComboBox>(dialog, "CropAtBox")->setCurrentText("left");
    }));
    QCOMPARE(dialog->Options().geometry.cropAt, CropAt::Left);
    QVERIFY(dialog->Preview().Shown() == Blocks([](int x, int) { return x >= 2; }));
}

// Gray 100 on the left, 150 on the right: at threshold 90 neither is lit; the levels stretched, the left is
// black; brightness -100 makes both black; gamma and contrast reach the options as the sliders say.
void PictureDialogTest::theToneSlidersRedrawAtOnce() {
    QTemporaryDir folder;
    WriteBytes(folder.filePath("dull.pgm"), QByteArray("P5\n4 2\n255\n") + QByteArray("dd\x96\x96"
                                                                                      "dd\x96\x96",
                                                                                      8));
    PanelFixture panel;
    PictureDialog* dialog = OpenPicture(panel, folder.filePath("dull.pgm"));
    QVERIFY(dialog != nullptr);
    In<QSlider>(dialog, "ThresholdSlider")->setValue(90);
    QVERIFY(dialog->Preview().Shown() == PageBuffer{});
    In<QCheckBox>(dialog, "LevelsBox")->setChecked(true);
    QVERIFY(dialog->Preview().Shown() == Blocks([](int x, int) { return x < 2; }));
    In<QCheckBox>(dialog, "LevelsBox")->setChecked(false);
    In<QSlider>(dialog, "BrightnessSlider")->setValue(-100);
    QCOMPARE(In<QLabel>(dialog, "BrightnessValue")->text(), QString("-100"));
    QVERIFY(dialog->Preview().Shown() == AllLit());
    In<QSlider>(dialog, "BrightnessSlider")->setValue(0);
    In<QSlider>(dialog, "GammaSlider")->setValue(25);
    QCOMPARE(In<QLabel>(dialog, "GammaValue")->text(), QString("2.5"));
    In<QSlider>(dialog, "ContrastSlider")->setValue(-40);
    QCOMPARE(dialog->Options().tone, (PictureTone{.threshold = 90, .contrast = -40, .gamma = 2.5}));
}

void PictureDialogTest::sendWithABadDelayReportsItAsEveryCommandDoes() {
    QTemporaryDir folder;
    WriteBytes(folder.filePath("blocks.pbm"), BlocksPbm);
    PanelFixture panel;
    panel.SetDelay("1O");
    PictureDialog* dialog = OpenPicture(panel, folder.filePath("blocks.pbm"));
    QVERIFY(dialog != nullptr);
    QSignalSpy ended(panel.form.get(), &TForm1::CommandEnded);
    QTest::mouseClick(In<QPushButton>(dialog, "SendButton"), Qt::LeftButton);
    QVERIFY(ended.wait(60000));
    QCOMPARE(panel.shown.size(), 1);
    QCOMPARE(panel.shown[0].kind, QString("exception"));
    QCOMPARE(panel.shown[0].text, QString("'1O' is not a valid integer value"));
    QCOMPARE(panel.form->Module().Snapshot().stepCount, std::uint64_t{0});
    const QString status = panel.Find<QLabel>("StatusLine")->text();
    QVERIFY2(status.contains("Show picture failed: '1O' is not a valid integer value"), qPrintable(status));
}

void PictureDialogTest::saveAsWritesEveryFormat_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("C header") << "blocks.h" << QByteArray("#ifndef BLOCKS_H\n");
    QTest::newRow("C source") << "blocks.c" << QByteArray("#include <stdint.h>\n");
    QTest::newRow("X bitmap") << "blocks.xbm" << QByteArray("#define blocks_width 128\n");
    QTest::newRow("bitmap") << "blocks.bmp" << QByteArray("BM\x3e\x04\0\0", 6);
    QTest::newRow("PNG") << "blocks.png" << QByteArray("\x89PNG\r\n\x1a\n");
    QTest::newRow("PBM") << "blocks.pbm" << QByteArray("P4\n128 64\n");
}

void PictureDialogTest::saveAsWritesEveryFormat() {
    QFETCH(QString, name);
    QFETCH(QByteArray, start);
    QTemporaryDir folder;
    WriteBytes(folder.filePath("source.pbm"), BlocksPbm);
    QTemporaryDir out;
    PanelFixture panel;
    PictureDialog* dialog = OpenPicture(panel, folder.filePath("source.pbm"));
    QVERIFY(dialog != nullptr);
    In<QCheckBox>(dialog, "InvertBox")->setChecked(true);
    panel.dialogs->saveAs = out.filePath(name);
    QTest::mouseClick(In<QPushButton>(dialog, "SaveButton"), Qt::LeftButton);
    QVERIFY(panel.shown.isEmpty());
    for (const char* extension : {"*.h", "*.c", "*.xbm", "*.bmp", "*.png", "*.pbm"}) {
        QVERIFY2(panel.dialogs->saveFilter.contains(extension), extension);
    }
    const QByteArray saved = ReadBytes(out.filePath(name));
    QVERIFY2(saved.startsWith(start), saved.left(40).constData());
    const QString status = panel.Find<QLabel>("StatusLine")->text();
    QVERIFY2(status.contains("Saved " + name + "."), qPrintable(status));
    if (name.endsWith(".pbm")) {
        // Inverted: all lit (1) but the source's three black blocks; rows of 16 bytes, 32 pixels a block.
        QByteArray rows;
        for (int y = 0; y < 64; ++y) {
            for (int byte = 0; byte < 16; ++byte) {
                rows.append(SourceBlack(byte / 4, y / 32) ? '\0' : '\xFF');
            }
        }
        QCOMPARE(saved, QByteArray("P4\n128 64\n") + rows);
    }
    QCOMPARE(panel.form->Module().Snapshot().stepCount, std::uint64_t{0});
}

void PictureDialogTest::modulesSavePictureOffersEveryFormat() {
    PanelFixture panel;
    panel.SetDelay("0");
    QVERIFY(panel.ClickAndWait("Button5"));
    QTemporaryDir out;
    panel.dialogs->saveAs = out.filePath("splash.h");
    for (QAction* action : panel.form->findChild<QMenu*>("ModuleMenu")->actions()) {
        if (action->text() == "Save picture...") {
            action->trigger();
        }
    }
    QVERIFY(panel.shown.isEmpty());
    for (const char* extension : {"*.h", "*.c", "*.xbm", "*.bmp", "*.png", "*.pbm"}) {
        QVERIFY2(panel.dialogs->saveFilter.contains(extension), extension);
    }
    QVERIFY(panel.dialogs->saveFilter.startsWith("One-bit bitmaps for Show BMP (*.bmp)"));
    QVERIFY(ReadBytes(out.filePath("splash.h")).contains("static const uint8_t splash[1024] = {"));
}

void PictureDialogTest::aBadPictureGivesOneMessageAndChangesNothing_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("afterAGoodOne");
    for (const bool afterAGoodOne : {false, true}) {
        const char* when = afterAGoodOne ? "after a good picture" : "first";
        QTest::addRow("empty, %s", when) << "empty"
                                         << "is empty" << afterAGoodOne;
        QTest::addRow("no picture, %s", when)
            << "text"
            << "is not a picture in a format this program reads" << afterAGoodOne;
        QTest::addRow("cut short, %s", when) << "cut"
                                             << "could not be decoded" << afterAGoodOne;
        QTest::addRow("absurd size, %s", when) << "absurd"
                                               << "pictures over 100 megapixels are refused" << afterAGoodOne;
        QTest::addRow("folder, %s", when) << "folder"
                                          << "is not a regular file" << afterAGoodOne;
        QTest::addRow("named pipe, %s", when) << "fifo"
                                              << "is not a regular file" << afterAGoodOne;
        QTest::addRow("missing, %s", when) << "missing"
                                           << "No such file or directory" << afterAGoodOne;
    }
}

void PictureDialogTest::aBadPictureGivesOneMessageAndChangesNothing() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QFETCH(bool, afterAGoodOne);
    QTemporaryDir folder;
    WriteBytes(folder.filePath("blocks.pbm"), BlocksPbm);
    QString bad = folder.filePath("bad.png");
    if (kind == "empty") {
        WriteBytes(bad, QByteArray());
    } else if (kind == "text") {
        WriteBytes(bad, "a shopping list\n");
    } else if (kind == "cut") {
        // A 2 x 2 gray PGM of which one pixel byte of four is there.
        WriteBytes(bad, "P5\n2 2\n255\n\x80");
    } else if (kind == "absurd") {
        WriteBytes(bad, "P4\n30000 20000\n");
    } else if (kind == "folder") {
        bad = folder.path();
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
    }
    PanelFixture panel;
    panel.SetDelay("0");
    PictureDialog* dialog = nullptr;
    if (afterAGoodOne) {
        dialog = OpenPicture(panel, folder.filePath("blocks.pbm"));
        QVERIFY(dialog != nullptr);
    }

    QVERIFY(OpenPicture(panel, bad) != nullptr);
    dialog = Dialog(panel);
    QCOMPARE(panel.shown.size(), 1);
    QCOMPARE(panel.shown[0].kind, QString("error"));
    QVERIFY2(panel.shown[0].text.contains(reason), qPrintable(panel.shown[0].text));
    QVERIFY2(panel.shown[0].text.contains("'" + bad + "'"), qPrintable(panel.shown[0].text));
    QVERIFY(!panel.shown[0].text.contains('\n'));
    QCOMPARE(dialog->isVisible(), afterAGoodOne);
    if (afterAGoodOne) {
        QCOMPARE(dialog->windowTitle(), QString("Picture from file - blocks.pbm"));
        QVERIFY(dialog->Preview().Shown() == Blocks(SourceBlack));
        QVERIFY(In<QPushButton>(dialog, "SendButton")->isEnabled());
    } else {
        QVERIFY(!In<QPushButton>(dialog, "SendButton")->isEnabled());
    }
    QCOMPARE(panel.form->Module().Snapshot().stepCount, std::uint64_t{0});
}

}  // namespace lcd::testing

QTEST_MAIN(lcd::testing::PictureDialogTest)
#include "PictureDialogTest.moc"
