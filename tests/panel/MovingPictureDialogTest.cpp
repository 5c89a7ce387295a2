// SPDX-License-Identifier: GPL-3.0-or-later
// Picture from file... with a moving picture: the preview plays the frames at their own times, stepped
// by the test's frame timer; Play on display plays what was read, with the dialog's options, and the
// status line sums it up; Stop ends an endless play on a whole frame with E low. The GIF is drawn by hand,
// so every frame's display picture is known at a glance.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <vector>

#include "BusTransactions.h"
#include "PanelFixture.h"
#include "panel/FramePlayer.h"
#include "panel/PictureDialog.h"
#include "panel/PictureExport.h"
#include "panel/PicturePreview.h"
#include "picture/AnimationFiles.h"

namespace lcd::testing {

class MovingPictureDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void thePreviewPlaysEachFrameForItsOwnTime();
    void aChangeOfOptionAppliesFromTheNextFrame();
    void aStillPictureShowsNoPlayControls();
    void playOnDisplayPlaysWhatWasReadAndSumsItUp_data();
    void playOnDisplayPlaysWhatWasReadAndSumsItUp();
    void stopEndsAnEndlessPlayOnAWholeFrameWithELow();
    void saveAsWritesEveryFrameToACArrayAndTheFrameShownElsewhere();
    void closingTheDialogStopsThePreview();
    void closingTheDialogAbandonsASaveOfEveryFrame();
    void aMovingPictureCutShortGivesOneMessageAndChangesNothing();
};

namespace {

using std::chrono::milliseconds;

// Frame k of the GIF: a 4-pixel bar at x = 8k of a 32 x 16 picture, which the display shows four times
// enlarged: columns 32k to 32k + 15, every row.
bool Bar(int k, int x) {
    return x >= 8 * k && x < 8 * k + 4;
}

// The display picture lit where litAt(column, row) says so.
PageBuffer Lit(const std::function<bool(int, int)>& litAt) {
    PageBuffer pages{};
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            if (litAt(x, y)) {
                pages[static_cast<std::size_t>((y / 8) * 128 + x)] |= static_cast<std::uint8_t>(1 << (y % 8));
            }
        }
    }
    return pages;
}

PageBuffer BarOnDisplay(int k) {
    return Lit([k](int x, int) { return x >= 32 * k && x < 32 * k + 16; });
}

// Three frames of 50, 100 (the usual, for a frame that says 0) and 300 ms.
QByteArray ThreeBars() {
    return TwoColourAnimatedGif(32, 16,
                                {{[](int x, int) { return Bar(0, x); }, 5},
                                 {[](int x, int) { return Bar(1, x); }, 0},
                                 {[](int x, int) { return Bar(2, x); }, 30}});
}

QString Write(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        qWarning("could not write %s", qPrintable(path));
    }
    return path;
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

template <typename Control>
Control* In(const PictureDialog* dialog, const char* name) {
    return dialog->findChild<Control*>(name);
}

QString State(const PictureDialog* dialog) {
    return In<QLabel>(dialog, "PictureState")->text();
}

QString Status(const PanelFixture& panel) {
    return panel.Find<QLabel>("StatusLine")->text();
}

// Module > Picture from file..., the file chosen and read, and, for a moving picture, its first frame
// shown: events, not times.
PictureDialog* OpenPicture(const PanelFixture& panel, const QString& path) {
    panel.dialogs->openAnswer = path;
    auto* open = panel.form->findChild<QAction*>("PictureFromFileAction");
    if (open == nullptr) {
        return nullptr;
    }
    auto* dialog = panel.Find<PictureDialog>("PictureDialog");
    if (dialog == nullptr) {
        open->trigger();  // the dialog is made here, and asks for the file at once
        dialog = panel.Find<PictureDialog>("PictureDialog");
        if (dialog == nullptr) {
            return nullptr;
        }
    } else {
        open->trigger();
    }
    QSignalSpy settled(dialog, &PictureDialog::Settled);
    if (!settled.wait(60000)) {
        return nullptr;
    }
    const FramePlayer& player = dialog->Player();
    if (player.Playing() && player.FrameNumber() == 0) {
        QSignalSpy shown(&player, &FramePlayer::FrameShown);
        if (!shown.wait(60000)) {
            return nullptr;
        }
    }
    return dialog;
}

// The shown frame's time is up: the next is made and shown.
[[nodiscard]] bool NextFrame(const PanelFixture& panel, const PictureDialog* dialog) {
    QSignalSpy shown(&dialog->Player(), &FramePlayer::FrameShown);
    if (panel.dialogs->frameTimer == nullptr || !panel.dialogs->frameTimer->Fire()) {
        qWarning("the preview waited for no frame");
        return false;
    }
    return shown.wait(60000);
}

// A play's sleep between frames that lasts until Stop: an endless play sends its first frame and waits.
class SleepUntilStopped : public FrameSleep {
  public:
    void Sleep(std::chrono::nanoseconds, const StopSignal& stop) const override {
        stop.Pause(std::chrono::hours(1));
        stop.ThrowIfRequested();
    }
};

}  // namespace

void MovingPictureDialogTest::thePreviewPlaysEachFrameForItsOwnTime() {
    QTemporaryDir folder;
    PanelFixture panel;
    PictureDialog* dialog = OpenPicture(panel, Write(folder, "bars.gif", ThreeBars()));
    QVERIFY(dialog != nullptr);
    QVERIFY(panel.shown.isEmpty());
    QCOMPARE(dialog->windowTitle(), QString("Picture from file - bars.gif"));
    SteppedFrameTimer* timer = panel.dialogs->frameTimer;
    QVERIFY(timer != nullptr);

    const struct {
        int bar;
        const char* state;
        milliseconds duration;
    } frames[] = {{0, "frame 1 of 3", milliseconds(50)},
                  {1, "frame 2 of 3", milliseconds(100)},
                  {2, "frame 3 of 3", milliseconds(300)},
                  {0, "frame 1 of 3", milliseconds(50)}};  // the next pass
    for (std::size_t step = 0; step < std::size(frames); ++step) {
        if (step > 0) {
            QVERIFY(NextFrame(panel, dialog));
        }
        QVERIFY2(dialog->Preview().Shown() == BarOnDisplay(frames[step].bar), frames[step].state);
        QCOMPARE(State(dialog), QString(frames[step].state));
        QVERIFY(timer->active);
        QCOMPARE(timer->startedFor, frames[step].duration);
    }
    QVERIFY(In<QPushButton>(dialog, "PlayButton")->isVisible());
    QVERIFY(In<QPushButton>(dialog, "PlayButton")->isEnabled());
    QVERIFY(In<QWidget>(dialog, "PlayControls")->isVisible());
    QCOMPARE(In<QSpinBox>(dialog, "LoopsBox")->value(), 1);
    QVERIFY(!In<QCheckBox>(dialog, "WholeFramesBox")->isChecked());
    QCOMPARE(panel.form->Module().Snapshot().stepCount, std::uint64_t{0});  // nothing sent before Play
}

void MovingPictureDialogTest::aChangeOfOptionAppliesFromTheNextFrame() {
    QTemporaryDir folder;
    PanelFixture panel;
    PictureDialog* dialog = OpenPicture(panel, Write(folder, "bars.gif", ThreeBars()));
    QVERIFY(dialog != nullptr);
    // The tone redraws the frame shown at once, as for a still.
    In<QCheckBox>(dialog, "InvertBox")->setChecked(true);
    QVERIFY(dialog->Preview().Shown() == Lit([](int x, int) { return !(x < 16); }));
    // A mirror lays out the next frame: bar 1 (columns 32-47) lands on columns 80-95.
    In<QComboBox>(dialog, "FlipBox")->setCurrentText("h");
    QVERIFY(dialog->Preview().Shown() == Lit([](int x, int) { return !(x < 16); }));
    QVERIFY(NextFrame(panel, dialog));
    QVERIFY(dialog->Preview().Shown() == Lit([](int x, int) { return !(x >= 80 && x < 96); }));
    QCOMPARE(State(dialog), QString("frame 2 of 3"));
    QCOMPARE(dialog->Options().geometry.flip, Flip::Horizontal);
    QVERIFY(panel.shown.isEmpty());
}

void MovingPictureDialogTest::aStillPictureShowsNoPlayControls() {
    QTemporaryDir folder;
    PanelFixture panel;
    PictureDialog* dialog = OpenPicture(panel, Write(folder, "bars.gif", ThreeBars()));
    QVERIFY(dialog != nullptr);
    // A still after a moving picture: the play controls go, the preview stands.
    dialog = OpenPicture(panel, Write(folder, "bar.pbm", "P1\n4 2\n1 0 0 0\n1 0 0 0\n"));
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isVisible());
    QVERIFY(!In<QPushButton>(dialog, "PlayButton")->isVisible());
    QVERIFY(!In<QWidget>(dialog, "PlayControls")->isVisible());
    QCOMPARE(State(dialog), QString());
    QVERIFY(!dialog->Player().Playing());
    QVERIFY(!panel.dialogs->frameTimer->active);
    QVERIFY(dialog->Preview().Shown() == Lit([](int x, int) { return x < 32; }));
    QVERIFY(In<QPushButton>(dialog, "SendButton")->isEnabled());
}

void MovingPictureDialogTest::playOnDisplayPlaysWhatWasReadAndSumsItUp_data() {
    QTest::addColumn<bool>("wholeFrames");
    QTest::addColumn<QString>("summary");
    // The session's own count: 10 writes of start line, frame 1 whole (4256), frames 2 and 3 as their
    // differences (1139 and 1179): 6584 writes, 2194.7 a frame; whole, 10 + 3 x 4256 = 12778, 4259.3. Both
    // play 50 + 100 + 300 ms: 3 frames in 0.45 s, 6.67 a second.
    QTest::newRow("differences") << false
                                 << "play: 3 frames sent, 0 dropped, 2194.7 port writes a frame, 6.67 frames "
                                    "a second";
    QTest::newRow("whole frames")
        << true
        << "play: 3 frames sent, 0 dropped, 4259.3 port writes a frame, 6.67 frames "
           "a second";
}

void MovingPictureDialogTest::playOnDisplayPlaysWhatWasReadAndSumsItUp() {
    QFETCH(bool, wholeFrames);
    QFETCH(QString, summary);
    QTemporaryDir folder;
    PanelFixture panel;
    panel.SetDelay("0");
    QVERIFY(panel.ClickAndWait("Button2"));  // the display switched on
    const QString path = Write(folder, "bars.gif", ThreeBars());
    PictureDialog* dialog = OpenPicture(panel, path);
    QVERIFY(dialog != nullptr);
    QVERIFY(QFile::remove(path));  // what is played is what was read
    In<QCheckBox>(dialog, "WholeFramesBox")->setChecked(wholeFrames);

    QSignalSpy ended(panel.form.get(), &TForm1::CommandEnded);
    auto* play = In<QPushButton>(dialog, "PlayButton");
    QTest::mouseClick(play, Qt::LeftButton);
    QVERIFY(ended.count() > 0 || panel.form->Runner().IsRunning());
    QVERIFY(ended.count() > 0 || !play->isEnabled());  // one command at a time
    QVERIFY(ended.count() > 0 || ended.wait(60000));
    QCOMPARE(ended.first().first().value<RunOutcome>(), RunOutcome::Done);
    QVERIFY(panel.shown.isEmpty());
    QVERIFY(play->isEnabled());
    QVERIFY(panel.form->Module().Snapshot().VisiblePages() == BarOnDisplay(2));
    const QString status = Status(panel);
    QVERIFY2(status.contains("Play done in"), qPrintable(status));
    QVERIFY2(status.contains(summary), qPrintable(status));
}

void MovingPictureDialogTest::stopEndsAnEndlessPlayOnAWholeFrameWithELow() {
    QTemporaryDir folder;
    const SleepUntilStopped sleep;
    PanelFixture panel(&sleep);
    panel.SetDelay("0");
    QVERIFY(panel.ClickAndWait("Button2"));
    PictureDialog* dialog = OpenPicture(panel, Write(folder, "bars.gif", ThreeBars()));
    QVERIFY(dialog != nullptr);
    In<QSpinBox>(dialog, "LoopsBox")->setValue(0);
    QCOMPARE(In<QSpinBox>(dialog, "LoopsBox")->text(), QString("until stopped"));

    QSignalSpy ended(panel.form.get(), &TForm1::CommandEnded);
    QTest::mouseClick(In<QPushButton>(dialog, "PlayButton"), Qt::LeftButton);
    QVERIFY(panel.form->Runner().IsRunning());
    // The first frame goes out whole, then the play sleeps until Stop: the status line's next update
    // shows the count, which stays.
    QTRY_VERIFY_WITH_TIMEOUT(Status(panel).contains("Play: frames sent 1, dropped 0."), 60000);
    QVERIFY(ended.isEmpty());
    QTest::mouseClick(panel.Find<QPushButton>("StopButton"), Qt::LeftButton);
    QVERIFY(ended.count() > 0 || ended.wait(60000));
    QCOMPARE(ended.first().first().value<RunOutcome>(), RunOutcome::Stopped);
    QVERIFY(panel.shown.isEmpty());

    QVERIFY(panel.form->Module().Snapshot().VisiblePages() == BarOnDisplay(0));
    const std::vector<RecordedStep>& steps = panel.form->Recorder().Steps();
    QVERIFY(!steps.empty());
    QVERIFY(!steps.back().levels.High(PinLevels::E));
    const QString status = Status(panel);
    QVERIFY2(status.contains("Play stopped after"), qPrintable(status));
    QVERIFY2(status.contains("play: 1 frame sent, 0 dropped, 4266.0 port writes a frame"),
             qPrintable(status));
}

void MovingPictureDialogTest::saveAsWritesEveryFrameToACArrayAndTheFrameShownElsewhere() {
    QTemporaryDir folder;
    QTemporaryDir out;
    PanelFixture panel;
    PictureDialog* dialog = OpenPicture(panel, Write(folder, "bars.gif", ThreeBars()));
    QVERIFY(dialog != nullptr);
    QVERIFY(NextFrame(panel, dialog));  // frame 2 shown

    // Every frame is made and saved on a thread of its own: the save has ended when the saver says so.
    QSignalSpy saved(dialog->findChild<MovingPictureSaver*>(), &MovingPictureSaver::Finished);
    panel.dialogs->saveAs = out.filePath("bars.h");
    QTest::mouseClick(In<QPushButton>(dialog, "SaveButton"), Qt::LeftButton);
    QVERIFY(saved.wait(60'000));
    const QByteArray header = ReadBytes(out.filePath("bars.h"));
    QVERIFY2(header.contains("static const uint8_t bars[3][1024] = {"), header.left(300).constData());
    QVERIFY2(header.contains("static const uint32_t bars_ms[3] = {\n    50, 100, 300,\n};"),
             header.right(200).constData());

    // Any other format holds one picture: the frame shown, bar 1 in columns 32-47 (bytes 4 and 5 of a
    // row of 16).
    panel.dialogs->saveAs = out.filePath("bars.pbm");
    QTest::mouseClick(In<QPushButton>(dialog, "SaveButton"), Qt::LeftButton);
    QByteArray rows;
    for (int y = 0; y < 64; ++y) {
        for (int byte = 0; byte < 16; ++byte) {
            rows.append(byte == 4 || byte == 5 ? '\xFF' : '\0');
        }
    }
    QCOMPARE(ReadBytes(out.filePath("bars.pbm")), QByteArray("P4\n128 64\n") + rows);
    QVERIFY(panel.shown.isEmpty());
}

void MovingPictureDialogTest::closingTheDialogStopsThePreview() {
    QTemporaryDir folder;
    PanelFixture panel;
    const QString path = Write(folder, "bars.gif", ThreeBars());
    PictureDialog* dialog = OpenPicture(panel, path);
    QVERIFY(dialog != nullptr);
    QVERIFY(panel.dialogs->frameTimer->active);
    QTest::mouseClick(In<QPushButton>(dialog, "CloseButton"), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog->Player().Playing());
    QVERIFY(!panel.dialogs->frameTimer->active);
    QVERIFY(!panel.dialogs->frameTimer->Fire());
    // Opened again, it plays from the first frame.
    dialog = OpenPicture(panel, path);
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->Player().Playing());
    QCOMPARE(State(dialog), QString("frame 1 of 3"));
    QVERIFY(NextFrame(panel, dialog));
    QVERIFY(dialog->Preview().Shown() == BarOnDisplay(1));
}

// The dialog is closed while the save asks where to save, the earliest moment the save exists, so the close
// comes before any frame is made however fast the machine; the save then ends without writing, and says so.
void MovingPictureDialogTest::closingTheDialogAbandonsASaveOfEveryFrame() {
    QTemporaryDir folder;
    QTemporaryDir out;
    PanelFixture panel;
    PictureDialog* dialog = OpenPicture(panel, Write(folder, "bars.gif", ThreeBars()));
    QVERIFY(dialog != nullptr);
    auto* saver = dialog->findChild<MovingPictureSaver*>();
    QSignalSpy finished(saver, &MovingPictureSaver::Finished);
    QSignalSpy abandoned(saver, &MovingPictureSaver::Abandoned);
    panel.dialogs->saveAs = out.filePath("bars.h");
    panel.dialogs->whileAskingWhereToSave = [dialog] { dialog->close(); };
    QTest::mouseClick(In<QPushButton>(dialog, "SaveButton"), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QVERIFY(abandoned.count() > 0 || abandoned.wait(60'000));
    QCOMPARE(finished.count(), 0);
    QVERIFY(!QFile::exists(out.filePath("bars.h")));
    QVERIFY(QDir(out.path()).isEmpty());
    QVERIFY(!saver->Busy());
    QVERIFY(panel.shown.isEmpty());
}

void MovingPictureDialogTest::aMovingPictureCutShortGivesOneMessageAndChangesNothing() {
    QTemporaryDir folder;
    PanelFixture panel;
    PictureDialog* dialog = OpenPicture(panel, Write(folder, "bars.gif", ThreeBars()));
    QVERIFY(dialog != nullptr);
    QVERIFY(NextFrame(panel, dialog));
    const QString cut = Write(folder, "cut.gif", ThreeBars().chopped(100));
    QVERIFY(OpenPicture(panel, cut) != nullptr);
    QCOMPARE(panel.shown.size(), 1);
    QCOMPARE(panel.shown[0].kind, QString("error"));
    QCOMPARE(panel.shown[0].text, "'" + cut + "' ends before its last frame does: the file is cut short");
    QCOMPARE(dialog->windowTitle(), QString("Picture from file - bars.gif"));
    QVERIFY(dialog->Player().Playing());
    QCOMPARE(State(dialog), QString("frame 2 of 3"));
    QVERIFY(NextFrame(panel, dialog));
    QVERIFY(dialog->Preview().Shown() == BarOnDisplay(2));
}

}  // namespace lcd::testing

QTEST_MAIN(lcd::testing::MovingPictureDialogTest)
#include "MovingPictureDialogTest.moc"
