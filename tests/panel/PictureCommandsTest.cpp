// SPDX-License-Identifier: GPL-3.0-or-later
#include <malloc.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <filesystem>
#include <functional>

#include "PanelFixture.h"
#include "capture/HandCapture.h"
#include "panel/VirtualDisplay.h"
#include "picture/BuiltInPicture.h"

namespace lcd::testing {

// Each slot builds its own PanelFixture, so every case starts with a new window, a module at step
// 0 and an empty list of shown boxes. In these tests Button7 chooses a file, Button8 runs Show BMP
// and Button5 draws the built-in picture.
class PictureCommandsTest : public QObject {
    Q_OBJECT
  private slots:
    void drawPictureSendsTheBuiltInPictureAndKeepsTheStartLine();
    void openBmpOffersTwoFiltersAndACancelKeepsTheName();
    void showBmpOfAnImageMagickBitmapShowsItInTheWindowAndOnTheDisplay();
    void showBmpWithNoFileChosenChangesNothing();
    void showBmpWithABadDelayPreviewsThenReportsAndSendsNothing();
    void unusableFileGivesTheMessageWithoutHanging_data();
    void unusableFileGivesTheMessageWithoutHanging();
    void statusLineNotesALayoutTheDisplayCannotShow_data();
    void statusLineNotesALayoutTheDisplayCannotShow();
    void shortFileShowsWhatItLacksAsZeroBytesInThePreviewAsOnTheDisplay();
    void previewFitsUnderTheControlsUntilTheNextShowBmp();
    void largePictureIsDecodedByTheCommandAndOnlyItsScaledPreviewKept();
};

// The exact text of the box that each refused or failed Show BMP leaves in `shown`. The tests
// compare it whole, not by part.
const QString CouldNotShow = QStringLiteral("Could not load or display bitmap");
// A whole picture: per page, four instructions of five writes and 128 data bytes of four.
constexpr std::size_t PictureWrites = 8 * (4 * 5 + 128 * 4);

// The macro must expand to a string literal, because it is joined to the rest of the path by
// literal concatenation. The fixture is therefore read from the source tree.
QString CornerMarks() {
    return QStringLiteral(LCD_TEST_SOURCE_DIR "/picture/fixtures/corner-marks.bmp");
}

// The black pixels of corner-marks.bmp, as its README describes them.
bool CornerMarkIsBlack(int x, int y) {
    // Two marks: a 10 x 6 block at columns 3-12 and rows 5-10, and a single pixel at (121, 58)
    // near the opposite corner.
    return (x >= 3 && x <= 12 && y >= 5 && y <= 10) || (x == 121 && y == 58);
}

// Reads a pixel from the controllers' own memory, not from a combined buffer. x / 64 picks the
// half, each half holds 8 pages of 64 bytes, and bit y % 8 is the row within the page. For (70,
// 13): half 1, byte 1 * 64 + 6 = 70, bit 5.
bool RamPixel(const ModuleSnapshot& snapshot, int x, int y) {
    const ControllerState& half = snapshot.controllers[static_cast<std::size_t>(x / 64)];
    return ((half.ram[static_cast<std::size_t>((y / 8) * 64 + x % 64)] >> (y % 8)) & 1) != 0;
}

// Where the first difference lies, or empty when the picture matches corner-marks.bmp pixel for pixel.
QString DifferenceFromCornerMarks(const std::function<bool(int, int)>& isBlack) {
    // Rows are the outer loop and columns the inner one, so the pixel reported is the first
    // mismatch in reading order. An empty result equals QString() in the callers' QCOMPARE.
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            if (isBlack(x, y) != CornerMarkIsBlack(x, y)) {
                return QString("pixel (%1, %2)").arg(x).arg(y);
            }
        }
    }
    return {};
}

// Any grey below the midpoint 128 counts as dark, so slightly tinted or smoothed painting still
// reads as black or white.
bool IsDark(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 128;
}

// A display scrolled away from line 0, so that a command which touched the start line shows it.
// The module's start line scrolled by an instruction to both halves, which a capture's replay brings.
void ScrollStartLine(PanelFixture& panel, const QTemporaryDir& folder, std::uint8_t line) {
    // The capture is written into the caller's temporary folder, which must outlive the replay.
    // The capture is then opened through the module menu, with the fake box answering the path.
    const std::string path = folder.filePath("scroll.vcd").toStdString();
    // The line is ORed into the byte the cycle writes. Each test picks its own line (5, 9), so a
    // start line that was kept can be told from one that was reset to 0.
    HandCapture().Cycle(1000, false, true, true, static_cast<std::uint8_t>(0xC0 | line)).Save(path);
    panel.dialogs->openAnswer = QString::fromStdString(path);
    QSignalSpy ended(panel.form.get(), &TForm1::CommandEnded);
    QVERIFY(panel.TriggerModuleMenu("Open capture..."));
    // The replay may end before the trigger returns, so a count already above zero is accepted
    // before any wait. A failure here returns only from this helper; the calling test goes on, but
    // it is already marked failed.
    QVERIFY(ended.count() > 0 || ended.wait(60000));
    // Only half 0 is checked here. The tests that depend on the start line check both halves after
    // their own command.
    QCOMPARE(panel.form->Module().Snapshot().controllers[0].startLine, line);
}

// An empty path stands for a cancelled box. Choosing only sets the name: nothing is shown or sent
// until Button8 is clicked.
void ChooseFile(PanelFixture& panel, const QString& path) {
    panel.dialogs->openAnswer = path;
    QTest::mouseClick(panel.Find<QPushButton>("Button7"), Qt::LeftButton);
}

QLabel* Preview(const PanelFixture& panel) {
    return panel.Find<QLabel>("BitmapPreview");
}

bool PreviewShown(const PanelFixture& panel) {
    // Uses isVisibleTo on the form rather than isVisible, so the answer does not depend on the
    // window being on a screen.
    return Preview(panel)->isVisibleTo(panel.form.get());
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // On failure QVERIFY returns from this helper only. The test carries on with whatever file
    // exists, but it is already marked failed.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray SavedByQt(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Returns an empty array when Qt cannot write BMP. Data rows check for an empty file rather
    // than test a picture that was never made.
    return image.save(&buffer, "BMP") ? bytes : QByteArray();
}

QImage White(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    // Sixteen greys, i * 17, from 0 to 255. Every pixel gets index 15, the white one. The 4-bit
    // data row expects Qt to save such an image with a 4-bit header.
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> greys;
        for (int i = 0; i < 16; ++i) {
            greys << qRgb(i * 17, i * 17, i * 17);
        }
        image.setColorTable(greys);
        image.fill(15);
    } else {
        image.fill(Qt::white);
    }
    return image;
}

QByteArray Mono128x64() {
    // 62 bytes of headers and the two-entry palette, plus 64 rows of 16 bytes, make 1086 bytes:
    // the length the cut-short notes name.
    return SavedByQt(White(128, 64, QImage::Format_Mono));
}

void PutLittle32(QByteArray& bytes, int at, qint32 value) {
    // The offsets used with this follow the BMP header: 2 is the file size, 10 where the pixels
    // start, 18 the width and 22 the height. Each is a little-endian 32-bit value.
    qToLittleEndian(value, bytes.data() + at);
}

// 600 bytes of a 128 x 64 one-bit file whose palette entry 0 is white and entry 1 black: the 538 pixel
// bytes it holds are 0xFF, black, covering file rows 0-32 (image rows 63-31) and the first 10 bytes of file
// row 33 (image row 30, columns 0-79). What it lacks is zero bytes: white in the preview, unlit on the
// display.
QByteArray ShortWhiteFirst() {
    // The first 62 bytes keep the 54 header bytes and the two 4-byte palette entries. The entries,
    // bytes 54-61, are then replaced.
    QByteArray file = Mono128x64().left(62);
    const char whiteThenBlack[8] = {'\xFF', '\xFF', '\xFF', 0, 0, 0, 0, 0};
    file.replace(54, 8, QByteArray(whiteThenBlack, 8));
    // 62 + 538 = 600 bytes in all.
    return file + QByteArray(538, '\xFF');
}

bool ShortWhiteFirstIsBlack(int x, int y) {
    // Ten 0xFF bytes of 8 pixels each give the 80 lit columns of row 30.
    return y >= 31 || (y == 30 && x < 80);
}

void PictureCommandsTest::drawPictureSendsTheBuiltInPictureAndKeepsTheStartLine() {
    // The start line is moved to 5 before drawing, so a draw that reset it fails the startLine
    // check below.
    PanelFixture panel;
    QTemporaryDir folder;
    panel.SetDelay("0");
    ScrollStartLine(panel, folder, 5);
    QVERIFY(panel.ClickAndWait("Button5"));
    QVERIFY(panel.shown.isEmpty());
    // 8 pages x (4 x 5 + 128 x 4) = 8 x 532 = 4256 writes.
    QCOMPARE(panel.form->Recorder().StepCount(), PictureWrites);
    const ModuleSnapshot snapshot = panel.form->Module().Snapshot();
    for (std::size_t half = 0; half < 2; ++half) {
        QCOMPARE(snapshot.controllers[half].startLine, std::uint8_t{5});
        for (std::size_t page = 0; page < 8; ++page) {
            for (std::size_t column = 0; column < 64; ++column) {
                // The built-in picture is 8 pages of 128 bytes across the whole width, and half 1
                // takes bytes 64-127 of each page. For page 2, half 1, column 3: BuiltInPicture[2
                // * 128 + 64 + 3 = 323] against ram[2 * 64 + 3 = 131].
                QCOMPARE(snapshot.controllers[half].ram[page * 64 + column],
                         BuiltInPicture[page * 128 + half * 64 + column]);
            }
        }
    }
}

void PictureCommandsTest::openBmpOffersTwoFiltersAndACancelKeepsTheName() {
    PanelFixture panel;
    // The name starts empty; the no-file test below depends on this.
    QVERIFY(panel.form->OpenPictureDialog1.FileName.isEmpty());
    ChooseFile(panel, "/pictures/first.bmp");
    QCOMPARE(panel.dialogs->openFilters, QStringList({"Bitmaps (*.bmp)", "All files (*)"}));
    QCOMPARE(panel.form->OpenPictureDialog1.FileName, QString("/pictures/first.bmp"));
    ChooseFile(panel, QString());  // cancelled
    // A cancel leaves the earlier choice in place.
    QCOMPARE(panel.form->OpenPictureDialog1.FileName, QString("/pictures/first.bmp"));
    ChooseFile(panel, "/pictures/second.dat");
    // A name that does not end in .bmp is kept as chosen; the second filter lets such files be
    // picked.
    QCOMPARE(panel.form->OpenPictureDialog1.FileName, QString("/pictures/second.dat"));
    QVERIFY(panel.shown.isEmpty());
    // Choosing files neither shows a box nor sends anything to the module.
    QCOMPARE(panel.form->Module().Snapshot().stepCount, std::uint64_t{0});
}

void PictureCommandsTest::showBmpOfAnImageMagickBitmapShowsItInTheWindowAndOnTheDisplay() {
    PanelFixture panel;
    QTemporaryDir folder;
    panel.SetDelay("0");
    ScrollStartLine(panel, folder, 9);
    ChooseFile(panel, CornerMarks());
    QVERIFY(panel.ClickAndWait("Button8"));
    QVERIFY(panel.shown.isEmpty());

    QVERIFY(PreviewShown(panel));
    // A picture that fits sits at 340, 100 at its own size, 128 x 64.
    QCOMPARE(Preview(panel)->geometry(), QRect(340, 100, 128, 64));
    // Reads back what the window paints at that spot, so the check covers the pixels on screen and
    // not just the label's pixmap.
    const QImage painted = panel.form->grab(QRect(340, 100, 128, 64)).toImage();
    QCOMPARE(DifferenceFromCornerMarks([&](int x, int y) { return IsDark(painted, x, y); }), QString());

    QCOMPARE(panel.form->Recorder().StepCount(), PictureWrites);
    const ModuleSnapshot snapshot = panel.form->Module().Snapshot();
    QCOMPARE(DifferenceFromCornerMarks([&](int x, int y) { return RamPixel(snapshot, x, y); }), QString());
    // The start line set by the replay survives Show BMP in both halves.
    QCOMPARE(snapshot.controllers[0].startLine, std::uint8_t{9});
    QCOMPARE(snapshot.controllers[1].startLine, std::uint8_t{9});

    const QString status = panel.Find<QLabel>("StatusLine")->text();
    QVERIFY2(status.contains("Show BMP done"), qPrintable(status));
    // A file already in the display's layout gets no "expects" note.
    QVERIFY2(!status.contains("expects"), qPrintable(status));
}

void PictureCommandsTest::showBmpWithNoFileChosenChangesNothing() {
    PanelFixture panel;
    panel.SetDelay("0");
    // The status text and module state are taken before the click, so the checks below prove the
    // refusal left both unchanged.
    const QString statusBefore = panel.Find<QLabel>("StatusLine")->text();
    const ModuleSnapshot before = panel.form->Module().Snapshot();
    QVERIFY(panel.ClickStartingNoCommand("Button8"));
    // Exactly one box, a plain message, already shown when the click returns.
    QCOMPARE(panel.shown.size(), 1);
    QCOMPARE(panel.shown[0].kind, QString("message"));
    QCOMPARE(panel.shown[0].text, CouldNotShow);
    QVERIFY(!PreviewShown(panel));
    QCOMPARE(panel.Find<QLabel>("StatusLine")->text(), statusBefore);
    const ModuleSnapshot after = panel.form->Module().Snapshot();
    QCOMPARE(after.stepCount, before.stepCount);
    QVERIFY(after.controllers == before.controllers);
}

void PictureCommandsTest::showBmpWithABadDelayPreviewsThenReportsAndSendsNothing() {
    PanelFixture panel;
    // "ten" is not a number. The file is still previewed, and the failure is reported only after
    // the command has run.
    panel.SetDelay("ten");
    ChooseFile(panel, CornerMarks());
    const ModuleSnapshot before = panel.form->Module().Snapshot();
    // The spy is made before the click, so an end that arrives during the click is still counted
    // at the check below.
    QSignalSpy ended(panel.form.get(), &TForm1::CommandEnded);
    QTest::mouseClick(panel.Find<QPushButton>("Button8"), Qt::LeftButton);
    QVERIFY(panel.shown.isEmpty());  // the display part reports only once it has run

    QVERIFY(ended.count() > 0 || ended.wait(60000));
    QCOMPARE(panel.shown.size(), 1);
    QCOMPARE(panel.shown[0].kind, QString("message"));
    QCOMPARE(panel.shown[0].text, CouldNotShow);
    QVERIFY(PreviewShown(panel));
    QCOMPARE(Preview(panel)->geometry(), QRect(340, 100, 128, 64));
    const ModuleSnapshot after = panel.form->Module().Snapshot();
    QCOMPARE(after.stepCount, before.stepCount);
    QVERIFY(after.controllers == before.controllers);
    // Once the failed command has ended, Button8 can be used again.
    QVERIFY(panel.Find<QPushButton>("Button8")->isEnabled());
}

void PictureCommandsTest::unusableFileGivesTheMessageWithoutHanging_data() {
    // Each row names a kind of unusable input that the test builds itself. "missing" builds
    // nothing, so the path points at a file that is never made.
    QTest::addColumn<QString>("kind");
    QTest::newRow("claims 2147483647 x 2147483647") << "huge";
    QTest::newRow("cut at byte 40") << "cut";
    QTest::newRow("10000 x 10000 at 8 bits") << "photo";
    QTest::newRow("directory") << "directory";
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("endless device") << "/dev/zero";
    QTest::newRow("text file") << "text";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("missing file") << "missing";
}

void PictureCommandsTest::unusableFileGivesTheMessageWithoutHanging() {
    QFETCH(QString, kind);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QString path = scratch.filePath("picture.bmp");
    if (kind == "directory") {
        path = scratch.path();
    } else if (kind == "fifo") {
        // A FIFO with no writer: opening it for reading would block. This is one of the hangs the
        // test name rules out.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind.startsWith('/')) {
        // Any kind that starts with '/' is used as a path as it stands; here that is the endless
        // /dev/zero.
        path = kind;
    } else if (kind == "text") {
        WriteBytes(path, "BM is not enough to make a bitmap\n");
    } else if (kind == "empty") {
        WriteBytes(path, QByteArray());
    } else if (kind == "huge") {
        QByteArray huge = Mono128x64();
        // The width and height of an otherwise valid header are both set to the largest signed
        // 32-bit value.
        PutLittle32(huge, 18, 2147483647);
        PutLittle32(huge, 22, 2147483647);
        WriteBytes(path, huge);
    } else if (kind == "cut") {
        // 40 bytes: the file ends inside the header.
        WriteBytes(path, Mono128x64().left(40));
    } else if (kind == "photo") {
        // A whole 10000 x 10000 file, sparse: its header from a small 8-bit picture, made to claim the size.
        QByteArray header = SavedByQt(White(16, 16, QImage::Format_Indexed8));
        // Byte 10 says where the pixels start, so the header is cut there and the pixel area is
        // added separately.
        const int pixelStart = qFromLittleEndian<qint32>(header.constData() + 10);
        header.truncate(pixelStart);
        PutLittle32(header, 18, 10000);
        PutLittle32(header, 22, 10000);
        WriteBytes(path, header);
        // pixelStart + 10000 x 10000 = pixelStart + 100,000,000 bytes, one byte a pixel.
        // resize_file adds them as zero bytes without the test writing them. The product fits in
        // an unsigned 32-bit value.
        std::filesystem::resize_file(QFile::encodeName(path).toStdString(),
                                     static_cast<std::uintmax_t>(pixelStart) + 10000u * 10000u);
    }

    PanelFixture panel;
    panel.SetDelay("0");
    ChooseFile(panel, path);
    // Each is refused by its header, at once, before any command starts.
    QVERIFY(panel.ClickStartingNoCommand("Button8"));
    QCOMPARE(panel.shown.size(), 1);
    QCOMPARE(panel.shown[0].kind, QString("message"));
    QCOMPARE(panel.shown[0].text, CouldNotShow);
    QVERIFY(!PreviewShown(panel));
    // Step count 0: nothing reached the module.
    QCOMPARE(panel.form->Module().Snapshot().stepCount, std::uint64_t{0});
}

void PictureCommandsTest::statusLineNotesALayoutTheDisplayCannotShow_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("note");

    // The tail shared by every note about a layout the display cannot show. Each row puts its own
    // first part in front of it.
    const QString scrambled =
        "the display expects 128 x 64 at 1 bit per pixel, so it shows scrambled. Module > Picture from "
        "file... fits it to the display.";
    // The display's own layout gets no note, which the test compares as an empty list.
    QTest::newRow("128 x 64 one-bit") << Mono128x64() << QString();
    QTest::newRow("200 x 100") << SavedByQt(White(200, 100, QImage::Format_Mono))
                               << "The file is 200 x 100 at 1 bit per pixel; " + scrambled;
    QTest::newRow("24-bit") << SavedByQt(White(128, 64, QImage::Format_RGB32))
                            << "The file is 128 x 64 at 24 bits per pixel; " + scrambled;
    // Such a file loads as an 8-bit image: only its header tells the depth it has.
    QTest::newRow("4-bit") << SavedByQt(White(128, 64, QImage::Format_Indexed8))
                           << "The file is 128 x 64 at 4 bits per pixel; " + scrambled;

    QByteArray topDown = Mono128x64();
    // A negative height in a BMP marks rows stored top first. The picture is 64 rows high either
    // way.
    PutLittle32(topDown, 22, -64);
    QTest::newRow("top row first")
        << topDown
        << QString(
               "The file is 128 x 64 at 1 bit per pixel, stored top row first; the display expects 128 x 64 "
               "at 1 bit per pixel, bottom row first, so it shows scrambled.");

    QByteArray gap = Mono128x64();
    // Four zero bytes after the palette move the pixels to byte 66. The file size at 2 and the
    // pixel offset at 10 are rewritten to match, so only the offset differs from the display's 62.
    gap.insert(62, QByteArray(4, '\0'));
    PutLittle32(gap, 2, static_cast<qint32>(gap.size()));
    PutLittle32(gap, 10, 66);
    QTest::newRow("pixels after a gap")
        << gap
        << QString(
               "The file is 128 x 64 at 1 bit per pixel, with its pixels from byte 66; the display expects "
               "128 x 64 at 1 bit per pixel, pixels from byte 62, so it shows scrambled.");

    // Qt writes a white picture as entry 0 black, entry 1 white, every bit set.
    QTest::newRow("cut short")
        << Mono128x64().left(600)
        << QString(
               "The file holds only 600 of the 1086 bytes of a 128 x 64 bitmap; the "
               "rows it lacks are taken as zero bytes, palette entry 0, and show lit.");
    // The same 600 bytes with the palette swapped, so the missing zero bytes are the lighter
    // colour and show unlit.
    QTest::newRow("cut short, white first")
        << ShortWhiteFirst()
        << QString(
               "The file holds only 600 of the 1086 bytes of a 128 x 64 bitmap; "
               "the rows it lacks are taken as zero bytes, palette entry 0, the "
               "lighter colour, and show unlit.");
}

void PictureCommandsTest::statusLineNotesALayoutTheDisplayCannotShow() {
    QFETCH(QByteArray, file);
    QFETCH(QString, note);
    // Guards against a SavedByQt call that failed and returned nothing.
    QVERIFY(!file.isEmpty());
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    WriteBytes(scratch.filePath("picture.bmp"), file);

    PanelFixture panel;
    panel.SetDelay("0");
    ChooseFile(panel, scratch.filePath("picture.bmp"));
    // Every row is shown and sent, whatever its layout: the notes only warn.
    QVERIFY(panel.ClickAndWait("Button8"));
    QVERIFY(panel.shown.isEmpty());
    QVERIFY(PreviewShown(panel));
    // Whatever the header says, the display gets the fixed-offset conversion.
    QCOMPARE(panel.form->Recorder().StepCount(), PictureWrites);

    // The bitmap note has a line of its own on the status line.
    const QString status = panel.Find<QLabel>("StatusLine")->text();
    // Only lines starting "The file" are the bitmap note, so other status lines, such as "Show BMP
    // done", are left out of the comparison.
    const QStringList notes = status.split("\n").filter(QRegularExpression("^The file"));
    QCOMPARE(notes, note.isEmpty() ? QStringList() : QStringList{note});
    QVERIFY(panel.ClickAndWait("Button3"));  // the note belongs to the picture on the display
    // After that other command the status line no longer carries the note.
    QVERIFY(!panel.Find<QLabel>("StatusLine")->text().contains("The file"));
}

// Memory handed out afresh holds grey noise from now on rather than, by luck, zero bytes, so a preview of
// memory the decoder never wrote shows.
void PictureCommandsTest::shortFileShowsWhatItLacksAsZeroBytesInThePreviewAsOnTheDisplay() {
    // M_PERTURB is a glibc mallopt option. The guard turns it back off however the test leaves,
    // including an early return from a failed QVERIFY.
    mallopt(M_PERTURB, 0x5A);
    const auto perturbOff = qScopeGuard([] { mallopt(M_PERTURB, 0); });
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    WriteBytes(scratch.filePath("short.bmp"), ShortWhiteFirst());

    PanelFixture panel;
    panel.SetDelay("0");
    ChooseFile(panel, scratch.filePath("short.bmp"));
    QVERIFY(panel.ClickAndWait("Button8"));
    QVERIFY(panel.shown.isEmpty());
    QVERIFY(PreviewShown(panel));
    // The label's pixmap is the image kept. It is read at its own size, not from the screen.
    const QImage preview = Preview(panel)->pixmap().toImage();
    QCOMPARE(preview.size(), QSize(128, 64));
    const ModuleSnapshot snapshot = panel.form->Module().Snapshot();
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            const bool black = ShortWhiteFirstIsBlack(x, y);
            // Preview and module memory are checked against the same expected picture at every
            // pixel. A preview that differs from the display in the rows the file lacks fails
            // here.
            QVERIFY2(IsDark(preview, x, y) == black, qPrintable(QString("preview at %1, %2").arg(x).arg(y)));
            QVERIFY2(RamPixel(snapshot, x, y) == black,
                     qPrintable(QString("display at %1, %2").arg(x).arg(y)));
        }
    }
}

void PictureCommandsTest::previewFitsUnderTheControlsUntilTheNextShowBmp() {
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString large = scratch.filePath("large.bmp");
    WriteBytes(large, SavedByQt(White(200, 100, QImage::Format_Mono)));

    PanelFixture panel;
    panel.SetDelay("0");
    ChooseFile(panel, CornerMarks());
    QVERIFY(panel.ClickAndWait("Button8"));
    // The first picture fits, so it keeps its own size.
    QCOMPARE(Preview(panel)->geometry(), QRect(340, 100, 128, 64));
    QVERIFY(panel.ClickAndWait("Button3"));
    // A command run in between leaves the preview in place; it stays until the next Show BMP.
    QVERIFY(PreviewShown(panel));

    // A larger picture is scaled down, in proportion, into the room above the virtual module (its top at
    // 184, 8 pixels clear: 76 pixels high), and covers neither the memo nor the module.
    ChooseFile(panel, large);
    QVERIFY(panel.ClickAndWait("Button8"));
    // 200 x 100 scaled to 76 pixels high gives 200 x 76 / 100 = 152 wide.
    QCOMPARE(Preview(panel)->geometry(), QRect(340, 100, 152, 76));
    QVERIFY(panel.shown.isEmpty());
    for (QWidget* other : {static_cast<QWidget*>(panel.Find<QPlainTextEdit>("Memo1")),
                           static_cast<QWidget*>(&panel.form->Display())}) {
        QVERIFY2(!Preview(panel)->geometry().intersects(panel.InWindow(*other)),
                 qPrintable(other->objectName()));
    }

    // A wider one keeps the window's width, 8 pixels clear of its right edge, and a pixel of height.
    const QString wide = scratch.filePath("wide.bmp");
    WriteBytes(wide, SavedByQt(White(5000, 2, QImage::Format_Mono)));
    ChooseFile(panel, wide);
    QVERIFY(panel.ClickAndWait("Button8"));
    // 340 on the left plus 8 pixels clear on the right leaves width - 348.
    QCOMPARE(Preview(panel)->geometry(), QRect(340, 100, panel.form->width() - 348, 1));
    QVERIFY(panel.shown.isEmpty());
}

void PictureCommandsTest::largePictureIsDecodedByTheCommandAndOnlyItsScaledPreviewKept() {
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    // Red in its top-left 10 x 10 corner, white elsewhere.
    QImage picture = White(2000, 1500, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            picture.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    const QString large = scratch.filePath("large.bmp");
    WriteBytes(large, SavedByQt(picture));

    PanelFixture panel;
    panel.SetDelay("0");
    ChooseFile(panel, large);
    QSignalSpy ended(panel.form.get(), &TForm1::CommandEnded);
    // The slot is called directly, not through a mouse click, to show that the click handler
    // itself returns before any decoding.
    panel.form->Button8Click();
    // The click returned without decoding: the preview comes from the command, through the event loop.
    QVERIFY(panel.form->Runner().IsRunning());
    QVERIFY(!PreviewShown(panel));
    QVERIFY(ended.count() > 0 || ended.wait(60000));
    QVERIFY(panel.shown.isEmpty());
    QVERIFY(PreviewShown(panel));
    // 2000 x 1500 in 76 pixels of height: 101 x 76, the red corner in its top-left pixel, mostly.
    const QSize shown(101, 76);
    QCOMPARE(Preview(panel)->geometry(), QRect(QPoint(340, 100), shown));
    const QImage kept = Preview(panel)->pixmap().toImage();
    QCOMPARE(kept.size(), shown);
    QVERIFY(qRed(kept.pixel(0, 0)) > qGreen(kept.pixel(0, 0)));
    // Pixels (50, 40) and (10, 10) lie well outside the red corner's share, so they stay pure
    // white.
    QCOMPARE(kept.pixel(50, 40), qRgb(255, 255, 255));
    QCOMPARE(kept.pixel(10, 10), qRgb(255, 255, 255));
    // The large picture still leads to the fixed 4256 writes.
    QCOMPARE(panel.form->Recorder().StepCount(), PictureWrites);
}

}  // namespace lcd::testing

// QTEST_MAIN makes the application object that the window's widgets need, and then runs every
// private slot in turn.
QTEST_MAIN(lcd::testing::PictureCommandsTest)
#include "PictureCommandsTest.moc"
