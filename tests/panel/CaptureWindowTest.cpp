// SPDX-License-Identifier: GPL-3.0-or-later
// A logic analyser's capture replayed in the window: Module > Open capture..., then the status line,
// the bus trace and the fault gallery on what the capture showed.

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTemporaryDir>

#include "PanelFixture.h"
#include "SigrokSessionFile.h"
#include "panel/FaultGalleryDialog.h"

namespace lcd::testing {

class CaptureWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void replaysTheCaptureOnTheVirtualModuleWithItsVerdict();
    void aCapturesOwnVerdictAndItsSavedTraceReplayAlike();
    void theGalleryShowsTheCaptureThroughEveryWiring();
    void aCaptureThatCannotBeReadSaysWhyAndChangesNothing();
    void aCancelledChoiceRunsNothing();
};

namespace {

constexpr std::uint16_t BothHalves = SampleCS1 | SampleCS2;

// Display on, page 0 and Y 0 to both halves, 0xFF to the left half and 0x81 to the right one, each line
// held for a sample, raised E for the next and lowered E for a third. At 1 MHz every phase lasts 1 us.
std::string TwoBytesSession(const std::string& rate) {
    std::vector<std::uint16_t> samples;
    for (const std::uint16_t line : {0x3F | BothHalves, 0xB8 | BothHalves, 0x40 | BothHalves,
                                     0xFF | SampleDI | SampleCS1, 0x81 | SampleDI | SampleCS2}) {
        const auto levels = static_cast<std::uint16_t>(line);
        samples.insert(samples.end(), {levels, static_cast<std::uint16_t>(levels | SampleE), levels});
    }
    return SigrokSession(rate, samples);
}

// What it shows, worked out by hand: column 0 of page 0 all lit, column 64 lit at rows 0 and 7; with the
// selects swapped the two bytes change halves.
PageBuffer TwoBytesPicture(bool swapped = false) {
    PageBuffer pages{};
    pages[0] = swapped ? 0x81 : 0xFF;
    pages[64] = swapped ? 0xFF : 0x81;
    return pages;
}

QString Write(const QTemporaryDir& folder, const QString& name, const std::string& bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        return {};
    }
    return path;
}

QAction* MenuAction(const PanelFixture& panel, const char* name) {
    return panel.form->findChild<QMenu*>("ModuleMenu")->findChild<QAction*>(name);
}

QAction* MenuEntry(const PanelFixture& panel, const QString& text) {
    for (QAction* action : panel.form->findChild<QMenu*>("ModuleMenu")->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// Chooses the capture in the (fake) file dialog and waits for its replay to end.
bool OpenCapture(const PanelFixture& panel, const QString& path) {
    panel.dialogs->openAnswer = path;
    QSignalSpy ended(panel.form.get(), &TForm1::CommandEnded);
    MenuAction(panel, "OpenCaptureAction")->trigger();
    return ended.count() > 0 || ended.wait(60000);
}

QString StatusText(const PanelFixture& panel) {
    return panel.Find<QLabel>("StatusLine")->text();
}

}  // namespace

void CaptureWindowTest::replaysTheCaptureOnTheVirtualModuleWithItsVerdict() {
    PanelFixture panel;
    QTemporaryDir folder;
    const QString capture = Write(folder, "bus.sr", TwoBytesSession("1 MHz"));
    QVERIFY(!capture.isEmpty());
    QVERIFY(OpenCapture(panel, capture));

    QCOMPARE(panel.dialogs->openFilters.front(), QString("Logic analyser captures (*.sr *.vcd)"));
    QVERIFY(panel.shown.isEmpty());
    QCOMPARE(panel.form->Module().Snapshot().VisiblePages(), TwoBytesPicture());
    QCOMPARE(panel.form->Module().Snapshot().latched, (LatchCounts{1, 1, 1, 0, 0, 2}));
    const QStringList lines = StatusText(panel).split("\n");
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[0].contains("Replay capture done in"), qPrintable(lines[0]));
    QCOMPARE(
        lines[1],
        QString("Capture: sigrok session, 15 samples at 1 MHz (15 µs), 14 changes of the module's signals"));
    QCOMPARE(lines[2], QString("Latched: 1 display on/off, 1 set page, 1 set Y, 0 start line, 0 unknown "
                               "instructions, 2 data bytes"));
    QCOMPARE(lines[3], QString("Timing: every write cycle kept to the controller's minimum times"));
    QVERIFY(panel.Find<QLabel>("StatusLine")->toolTip().contains("Channels: D0=D0, D1=D1"));
    // The recorder holds the capture's steps after its first levels, one a change: 14 of them (two samples
    // set data and control lines at once, two data lines alone, and E rises and falls five times).
    QCOMPARE(panel.form->Recorder().StepCount(), std::size_t{14});
    QCOMPARE(panel.Find<QProgressBar>("Progress")->value(), 100);
}

// At 10 MHz E stays high 100 ns each cycle: the status line gives the capture's verdict, with the time of
// the first break, and not the advice to raise a Delay that has nothing to do with it.
void CaptureWindowTest::aCapturesOwnVerdictAndItsSavedTraceReplayAlike() {
    PanelFixture panel;
    QTemporaryDir folder;
    QVERIFY(OpenCapture(panel, Write(folder, "fast.sr", TwoBytesSession("10 MHz"))));
    QVERIFY2(StatusText(panel).contains(
                 "Timing: E high lasted 100 ns where 450 ns is the minimum (5 times, first at 200 ns)"),
             qPrintable(StatusText(panel)));
    QVERIFY(!StatusText(panel).contains("raise the Delay"));

    const QString trace = folder.filePath("fast.vcd");
    panel.dialogs->saveAs = trace;
    MenuEntry(panel, "Save bus trace...")->trigger();
    QVERIFY(panel.shown.isEmpty());
    QVERIFY(panel.ClickAndWait("Button3"));  // cleared, in the port's time
    QCOMPARE(panel.form->Module().Snapshot().VisiblePages(), PageBuffer{});

    QVERIFY(OpenCapture(panel, trace));
    QVERIFY(panel.shown.isEmpty());
    QCOMPARE(panel.form->Module().Snapshot().VisiblePages(), TwoBytesPicture());
    QVERIFY2(StatusText(panel).contains("E high lasted 100 ns where 450 ns is the minimum (5 times"),
             qPrintable(StatusText(panel)));
}

void CaptureWindowTest::theGalleryShowsTheCaptureThroughEveryWiring() {
    PanelFixture panel;
    QTemporaryDir folder;
    QVERIFY(OpenCapture(panel, Write(folder, "bus.sr", TwoBytesSession("1 MHz"))));
    panel.form->findChild<QAction*>("FaultGalleryAction")->trigger();
    auto* gallery = panel.form->findChild<FaultGalleryDialog*>("FaultGallery");
    QVERIFY(gallery != nullptr);
    QVERIFY2(gallery->findChild<QLabel*>("Heading")->text().startsWith("What the capture bus.sr shows"),
             qPrintable(gallery->findChild<QLabel*>("Heading")->text()));

    QTest::mouseClick(gallery->findChild<QPushButton*>("cs-swapped"), Qt::LeftButton);
    QCOMPARE(panel.form->Module().Snapshot().VisiblePages(), TwoBytesPicture(true));
    MenuAction(panel, "none")->trigger();
    QCOMPARE(panel.form->Module().Snapshot().VisiblePages(), TwoBytesPicture());
}

void CaptureWindowTest::aCaptureThatCannotBeReadSaysWhyAndChangesNothing() {
    PanelFixture panel;
    QTemporaryDir folder;
    const QString empty = Write(folder, "empty.sr", "");
    const ModuleSnapshot before = panel.form->Module().Snapshot();
    QVERIFY(OpenCapture(panel, empty));
    QCOMPARE(panel.shown.size(), 1);
    QCOMPARE(panel.shown[0].kind, QString("exception"));
    QCOMPARE(panel.shown[0].text, empty + ": is empty");
    QVERIFY(StatusText(panel).contains("Replay capture failed: " + empty + ": is empty"));
    const ModuleSnapshot after = panel.form->Module().Snapshot();
    QVERIFY(after.controllers == before.controllers);
    QCOMPARE(after.latched, before.latched);
    QCOMPARE(after.stepCount, before.stepCount);
}

void CaptureWindowTest::aCancelledChoiceRunsNothing() {
    PanelFixture panel;
    panel.dialogs->openAnswer.clear();
    const QString before = StatusText(panel);
    MenuAction(panel, "OpenCaptureAction")->trigger();
    QVERIFY(!panel.form->Runner().IsRunning());
    QCOMPARE(StatusText(panel), before);
    QVERIFY(panel.shown.isEmpty());
}

}  // namespace lcd::testing

QTEST_MAIN(lcd::testing::CaptureWindowTest)
#include "CaptureWindowTest.moc"
