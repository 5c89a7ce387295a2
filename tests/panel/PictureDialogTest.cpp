// SPDX-License-Identifier: GPL-3.0-or-later
// Picture from file...: the dialog's preview, its options, Send to display and Save as, on pictures drawn
// by hand whose display picture is known at a glance.

#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <functional>

#include "PanelFixture.h"
#include "panel/PictureDialog.h"
#include "panel/PicturePreview.h"

namespace lcd::testing {

// Each slot drives Module > Picture from file... through the fake boxes and waits on
// PictureDialog::Settled rather than on time. It then checks the preview's page buffer, the
// dialog's controls and the module's step count.
class PictureDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void openingShowsThePictureUnderItsNameAsTheModuleWillShowIt();
    void theDialogShowsAtOnceThatItReadsAndClosingItAbandonsTheReading();
    void toneControlsRedrawAtOnceFromThePictureAlreadyRead();
    void anotherLayoutIsMadeFromTheBytesFirstRead();
    void sendToDisplaySendsWhatThePreviewShowsAsACommand();
    void sendWithABadDelayReportsItAsEveryCommandDoes();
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
    // Unlike the module's RAM, a PageBuffer runs across the whole width: byte (y / 8) * 128 + x,
    // bit y % 8. For (40, 10), in block (1, 0): byte 1 * 128 + 40 = 168, bit 2.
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
    // The black cells of BlocksPbm: row 0, columns 0 and 1, and row 1, column 3.
    return (y == 0 && x <= 1) || (y == 1 && x == 3);
}

// Every dot lit. It is used with the empty buffer to show that a dithered preview is neither blank
// nor solid.
PageBuffer AllLit() {
    PageBuffer pages;
    pages.fill(0xFF);
    return pages;
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Truncate, so that writing over a file the dialog has already read leaves none of its old
    // bytes.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    // A missing or unreadable file reads as empty. The caller's startsWith check then fails, with
    // the saved bytes in the log.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

PictureDialog* Dialog(const PanelFixture& panel) {
    return panel.Find<PictureDialog>("PictureDialog");
}

template <typename Control>
Control* In(const PictureDialog* dialog, const char* name) {
    // Finds a control by object name among the dialog's children; returns null when none has that
    // name.
    return dialog->findChild<Control*>(name);
}

// Does what a person does and waits until the dialog has the newest layout it asked for: the loader's
// answer, an event, not a time.
bool DoAndSettle(const PictureDialog* dialog, const std::function<void()>& action) {
    // The spy exists before the action, so emissions made while the action runs are recorded.
    // Returns false when nothing settles within 60 seconds.
    QSignalSpy settled(dialog, &PictureDialog::Settled);
    action();
    return settled.wait(60000);
}

// Module > Picture from file..., the file chosen, and the dialog settled.
PictureDialog* OpenPicture(const PanelFixture& panel, const QString& path) {
    // The fake box answers the open-file question with this path.
    panel.dialogs->openAnswer = path;
    QAction* open = panel.form->findChild<QAction*>("PictureFromFileAction");
    // Null when the window has no such action; callers turn that into a failed QVERIFY.
    if (open == nullptr) {
        return nullptr;
    }
    const PictureDialog* before = Dialog(panel);
    if (before == nullptr) {
        open->trigger();  // the dialog is made here, and asks for the file at once
        PictureDialog* made = Dialog(panel);
        // The dialog exists only after the trigger, so its spy can be made only now. A Settled
        // sent during the trigger itself would not be seen here.
        QSignalSpy settled(made, &PictureDialog::Settled);
        return made != nullptr && settled.wait(60000) ? made : nullptr;
    }
    // A dialog that already exists is reused: the action is triggered again and the same dialog is
    // returned once it settles.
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
    // The title carries the file's name without its folder.
    QCOMPARE(dialog->windowTitle(), QString("Picture from file - blocks.pbm"));
    QVERIFY(panel.shown.isEmpty());
    // The open box offers more than bitmaps: its first filter lists png, jpg and svg.
    QVERIFY(panel.dialogs->openFilters.first().contains("*.png"));
    QVERIFY(panel.dialogs->openFilters.first().contains("*.jpg"));
    QVERIFY(panel.dialogs->openFilters.first().contains("*.svg"));

    // Default options when the dialog first opens.
    QCOMPARE(dialog->Options(), PictureOptions{});
    QVERIFY(dialog->Preview().Shown() == Blocks(SourceBlack));
    // Twice the size, in the module's colours: a lit dot is darker than an unlit one.
    const QImage image = dialog->Preview().Image();
    // Twice the 128 x 64 display in each direction.
    QCOMPARE(image.size(), QSize(256, 128));
    QVERIFY(qGray(image.pixel(0, 0)) < qGray(image.pixel(255, 0)));
    // Image pixel (127, 63) is dot (63, 31), in block (1, 0), black like (0, 0). Image pixel (128,
    // 63) is dot (64, 31), in block (2, 0), unlit like (255, 0).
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
    // Triggered directly, not through OpenPicture, so the state can be read before the event loop
    // lets the loader's answer in.
    panel.form->findChild<QAction*>("PictureFromFileAction")->trigger();
    PictureDialog* dialog = Dialog(panel);
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isVisible());
    QCOMPARE(In<QLabel>(dialog, "PictureState")->text(), QString("Reading the picture..."));
    QVERIFY(!In<QPushButton>(dialog, "SendButton")->isEnabled());
    QVERIFY(In<QPushButton>(dialog, "CloseButton")->isEnabled());

    // Closing while the file is being read still ends in Settled, so DoAndSettle returns.
    QVERIFY(DoAndSettle(
        dialog, [dialog] { QTest::mouseClick(In<QPushButton>(dialog, "CloseButton"), Qt::LeftButton); }));
    QVERIFY(!dialog->isVisible());
    // Once the reading is abandoned, the title no longer carries the file's name.
    QCOMPARE(dialog->windowTitle(), QString("Picture from file"));
    QVERIFY(panel.shown.isEmpty());
    // Asked for again, the file is read afresh.
    QVERIFY(OpenPicture(panel, path) != nullptr);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QString("Picture from file - blocks.pbm"));
    QVERIFY(dialog->Preview().Shown() == Blocks(SourceBlack));
}

void PictureDialogTest::toneControlsRedrawAtOnceFromThePictureAlreadyRead() {
    QTemporaryDir folder;
    const QString path = folder.filePath("blocks.pbm");
    WriteBytes(path, BlocksPbm);
    PanelFixture panel;
    PictureDialog* dialog = OpenPicture(panel, path);
    QVERIFY(dialog != nullptr);
    QVERIFY(QFile::remove(path));  // the tone is made from the gray picture kept, never from the file

    // Tone controls redraw at once: Shown() is checked right after each change, with no wait.
    In<QCheckBox>(dialog, "InvertBox")->setChecked(true);
    QVERIFY(dialog->Preview().Shown() == Blocks([](int x, int y) { return !SourceBlack(x, y); }));
    In<QSlider>(dialog, "ThresholdSlider")->setValue(255);  // inverted black is white: 255 is below no level
    QCOMPARE(In<QLabel>(dialog, "ThresholdValue")->text(), QString("255"));
    QVERIFY(dialog->Preview().Shown() == Blocks([](int x, int y) { return !SourceBlack(x, y); }));
    In<QCheckBox>(dialog, "InvertBox")->setChecked(false);
    In<QSlider>(dialog, "ThresholdSlider")->setValue(0);  // nothing is below 0
    // With threshold 0 and no inversion, every dot is unlit.
    QVERIFY(dialog->Preview().Shown() == PageBuffer{});
    In<QComboBox>(dialog, "DitherBox")->setCurrentText("bayer");
    In<QSlider>(dialog, "ThresholdSlider")->setValue(128);
    QVERIFY(dialog->Preview().Shown() == Blocks(SourceBlack));  // black and white stay as they are
    // The options report the last tone set, as the preview shows it.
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
    // Layout changes go back to the loader, unlike tone changes, so each one is waited for with
    // DoAndSettle.
    QVERIFY(DoAndSettle(dialog, [&] {
        rotation->setCurrentText("180");
        // Until the new layout is there, the preview shows the old one: nothing is sent meanwhile.
        QVERIFY(!send->isEnabled());
    }));
    // Turned 180 degrees, source cell (x, y) lands at (3 - x, 1 - y).
    QVERIFY(dialog->Preview().Shown() == Blocks([](int x, int y) { return SourceBlack(3 - x, 1 - y); }));
    QVERIFY(send->isEnabled());
    QVERIFY(DoAndSettle(dialog, [&] { In<QComboBox>(dialog, "FlipBox")->setCurrentText("h"); }));
    // With the 180-degree turn still set, adding "h" gives (x, 1 - y) in place of (3 - x, 1 - y).
    QVERIFY(dialog->Preview().Shown() == Blocks([](int x, int y) { return SourceBlack(x, 1 - y); }));
    QVERIFY(DoAndSettle(dialog, [&] {
        rotation->setCurrentText("0");
        In<QComboBox>(dialog, "FlipBox")->setCurrentText("none");
        In<QComboBox>(dialog, "FitBox")->setCurrentText("none");  // 1:1, centred: four pixels in the middle
    }));
    // Centred, the 4 x 2 picture starts at ((128 - 4) / 2, (64 - 2) / 2) = (62, 31). Its black (0,
    // 0), (1, 0) and (3, 1) land at (62, 31), (63, 31) and (65, 32).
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
            // The grey is x * 2, from 0 on the left to 254 on the right, the same in every row.
            ramp.append(static_cast<char>(x * 2));
        }
    }
    WriteBytes(folder.filePath("ramp.pgm"), ramp);
    PanelFixture panel;
    panel.SetDelay("0");
    QVERIFY(panel.ClickAndWait("Button2"));  // the display switched on
    PictureDialog* dialog = OpenPicture(panel, folder.filePath("ramp.pgm"));
    QVERIFY(dialog != nullptr);
    // Dither and threshold change only the tone, so the preview is current as soon as they are
    // set.
    In<QComboBox>(dialog, "DitherBox")->setCurrentText("floyd-steinberg");
    In<QSlider>(dialog, "ThresholdSlider")->setValue(100);
    const PageBuffer previewed = dialog->Preview().Shown();
    // A dithered ramp must be neither blank nor fully lit, or the equality checked after sending
    // could pass by chance.
    QVERIFY(previewed != PageBuffer{} && previewed != AllLit());

    auto* send = In<QPushButton>(dialog, "SendButton");
    QSignalSpy ended(panel.form.get(), &TForm1::CommandEnded);
    QTest::mouseClick(send, Qt::LeftButton);
    QVERIFY(!send->isEnabled());  // one command at a time
    QVERIFY(ended.wait(60000));
    // The first argument of the first CommandEnded carries the command's outcome.
    QCOMPARE(ended.first().first().value<RunOutcome>(), RunOutcome::Done);
    QVERIFY(panel.shown.isEmpty());
    QVERIFY(send->isEnabled());
    // VisiblePages gives the module's picture in the same page layout as the preview, so the two
    // compare directly.
    QVERIFY(panel.form->Module().Snapshot().VisiblePages() == previewed);
    QCOMPARE(panel.form->Recorder().StepCount(),
             ExpectedPortWrites(CommandRequest{ShowPictureCommand{}}));  // this one only
    const QString status = panel.Find<QLabel>("StatusLine")->text();
    QVERIFY2(status.contains("Show picture done"), qPrintable(status));
}

void PictureDialogTest::sendWithABadDelayReportsItAsEveryCommandDoes() {
    QTemporaryDir folder;
    WriteBytes(folder.filePath("blocks.pbm"), BlocksPbm);
    PanelFixture panel;
    // "1O" ends in a letter O, not a zero, so the delay does not parse.
    panel.SetDelay("1O");
    PictureDialog* dialog = OpenPicture(panel, folder.filePath("blocks.pbm"));
    QVERIFY(dialog != nullptr);
    QSignalSpy ended(panel.form.get(), &TForm1::CommandEnded);
    QTest::mouseClick(In<QPushButton>(dialog, "SendButton"), Qt::LeftButton);
    QVERIFY(ended.wait(60000));
    QCOMPARE(panel.shown.size(), 1);
    // A bad delay comes as an "exception" box quoting the text, and the status line names the
    // command that failed.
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
    // A bitmap starts with BM and its little-endian file size, 0x043E = 1086 = 62 + 128 x 64 / 8.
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
    // The picture is inverted first, so the file saved is the preview's picture and not the source
    // file's.
    In<QCheckBox>(dialog, "InvertBox")->setChecked(true);
    // The fake save box answers with this name; each row's expected start shows the format
    // following the extension.
    panel.dialogs->saveAs = out.filePath(name);
    QTest::mouseClick(In<QPushButton>(dialog, "SaveButton"), Qt::LeftButton);
    QVERIFY(panel.shown.isEmpty());
    for (const char* extension : {"*.h", "*.c", "*.xbm", "*.bmp", "*.png", "*.pbm"}) {
        QVERIFY2(panel.dialogs->saveFilter.contains(extension), extension);
    }
    const QByteArray saved = ReadBytes(out.filePath(name));
    QVERIFY2(saved.startsWith(start), saved.left(40).constData());
    if (name.endsWith(".pbm")) {
        // Inverted: all lit (1) but the source's three black blocks; rows of 16 bytes, 32 pixels a block.
        QByteArray rows;
        for (int y = 0; y < 64; ++y) {
            for (int byte = 0; byte < 16; ++byte) {
                // Each P4 byte holds 8 pixels, so 4 bytes cover a 32-pixel block and byte / 4 is
                // the block's column. In P4, 1 is black, so the inverted source's black cells give
                // 0x00 and all other bytes 0xFF.
                rows.append(SourceBlack(byte / 4, y / 32) ? '\0' : '\xFF');
            }
        }
        QCOMPARE(saved, QByteArray("P4\n128 64\n") + rows);
    }
    // Saving sends nothing to the module.
    QCOMPARE(panel.form->Module().Snapshot().stepCount, std::uint64_t{0});
}

void PictureDialogTest::modulesSavePictureOffersEveryFormat() {
    PanelFixture panel;
    panel.SetDelay("0");
    // The built-in picture is drawn first, so the module has something to save.
    QVERIFY(panel.ClickAndWait("Button5"));
    QTemporaryDir out;
    panel.dialogs->saveAs = out.filePath("splash.h");
    // Triggers every menu entry with that text; the fake save box answers with splash.h.
    for (QAction* action : panel.form->findChild<QMenu*>("ModuleMenu")->actions()) {
        if (action->text() == "Save picture...") {
            action->trigger();
        }
    }
    QVERIFY(panel.shown.isEmpty());
    for (const char* extension : {"*.h", "*.c", "*.xbm", "*.bmp", "*.png", "*.pbm"}) {
        QVERIFY2(panel.dialogs->saveFilter.contains(extension), extension);
    }
    // The first filter offered is the one-bit bitmap that Show BMP reads.
    QVERIFY(panel.dialogs->saveFilter.startsWith("One-bit bitmaps for Show BMP (*.bmp)"));
    // 128 x 64 dots at 8 per byte make 1024 bytes, in an array named after the file.
    QVERIFY(ReadBytes(out.filePath("splash.h")).contains("static const uint8_t splash[1024] = {"));
}

void PictureDialogTest::aBadPictureGivesOneMessageAndChangesNothing_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("afterAGoodOne");
    // Every bad kind runs twice: once into a new dialog, once into a dialog already showing
    // blocks.pbm.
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
    // The name ends in .png though no row writes a PNG; each reason comes from the file's content
    // or kind.
    QString bad = folder.filePath("bad.png");
    if (kind == "empty") {
        WriteBytes(bad, QByteArray());
    } else if (kind == "text") {
        WriteBytes(bad, "a shopping list\n");
    } else if (kind == "cut") {
        // A 2 x 2 gray PGM of which one pixel byte of four is there.
        WriteBytes(bad, "P5\n2 2\n255\n\x80");
    } else if (kind == "absurd") {
        // 30000 x 20000 is 600 megapixels, over the 100 that the message names. Only the header is
        // written.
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

    // A bad file still ends in Settled, so OpenPicture returns the dialog.
    QVERIFY(OpenPicture(panel, bad) != nullptr);
    dialog = Dialog(panel);
    QCOMPARE(panel.shown.size(), 1);
    QCOMPARE(panel.shown[0].kind, QString("error"));
    QVERIFY2(panel.shown[0].text.contains(reason), qPrintable(panel.shown[0].text));
    QVERIFY2(panel.shown[0].text.contains("'" + bad + "'"), qPrintable(panel.shown[0].text));
    // The message stays on a single line.
    QVERIFY(!panel.shown[0].text.contains('\n'));
    // After a good picture, the dialog stays open on it and can still send it. As the first file,
    // a bad one leaves the dialog hidden with nothing to send.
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

// One test binary per file. The macro makes the application object and runs every private slot in
// turn.
QTEST_MAIN(lcd::testing::PictureDialogTest)
#include "PictureDialogTest.moc"
