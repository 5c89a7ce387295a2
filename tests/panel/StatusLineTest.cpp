// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include "panel/StatusLine.h"

// Checks three functions of the status line: StatusText turns a StatusState into the label's text,
// ProgressPercent turns it into a percent, and OutcomeText words how a command ended. Each slot
// reads the rows of its _data twin through QFETCH and compares one call with the expected value.
// The helpers below build states: Idle, Running, RunningTest and Ended set the command fields, and
// WithPort and WithNotes add to whatever they are given. The macro lets StatusState be a QTest
// data column.
Q_DECLARE_METATYPE(lcd::StatusState)

namespace lcd::testing {

class StatusLineTest : public QObject {
    Q_OBJECT
  private slots:
    void text_data();
    void text();
    void progress_data();
    void progress();
    void outcome_data();
    void outcome();
};

namespace {

// Expected whenever portDescription is empty; Parport0 is the description WithPort sets, plus the
// period StatusText adds after it.
const QString NoPort = "no port open: writes go to the virtual display only.";
const QString Parport0 = "port at 0x378 through /dev/parport0.";
const QString Note = "The file is 200 x 100 pixels; the display shows its top-left 128 x 64.";
const QString Verdict = "E was high for 120 ns; 450 ns is the minimum: raise the Delay.";
// The sentence StatusText must write when traceOverflowed is set; the state holds only the flag.
const QString Overflow = "The bus trace holds only the command's first writes: it reached its memory limit.";

// A default state: nothing running, no outcome, no port and no notes.
StatusState Idle() {
    return StatusState{};
}

// Leaves lastOutcome empty, so the text shows the running line rather than an ended one.
StatusState Running(const CommandRequest& command, std::uint64_t writes) {
    StatusState state;
    state.command = command;
    state.running = true;
    state.writes = writes;
    return state;
}

// Page and step are counted from 0, with -1 meaning before the first step; the text counts from 1,
// so (7, 127) reads page 8 of 8, step 128 of 128.
StatusState RunningTest(int page, int step) {
    StatusState state = Running(TestCommand{}, 0);
    state.testPage = page;
    state.testStep = step;
    return state;
}

// running stays false. ranToEnd tells done from stopped, and ProgressPercent follows it: true
// gives 100, false gives 0.
StatusState Ended(const CommandRequest& command, const QString& outcome, bool ranToEnd) {
    StatusState state;
    state.command = command;
    state.lastOutcome = outcome;
    state.lastRanToEnd = ranToEnd;
    return state;
}

// Takes the state by value and returns the changed copy, so it wraps any of the builders above.
StatusState WithPort(StatusState state) {
    state.portDescription = "port at 0x378 through /dev/parport0";
    return state;
}

// Sets all three notes at once; the rows show which ones the text keeps while running and which
// only between commands.
StatusState WithNotes(StatusState state) {
    state.bitmapNote = Note;
    state.timingVerdict = Verdict;
    state.traceOverflowed = true;
    return state;
}

}  // namespace

// Each expected text is the port line, two spaces, the command's line, then each shown note on a
// line of its own after a line break.
void StatusLineTest::text_data() {
    QTest::addColumn<StatusState>("state");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing run yet") << Idle() << NoPort;
    QTest::newRow("port open") << WithPort(Idle()) << Parport0;
    QTest::newRow("command running")
        << WithPort(Running(ClearDisplayCommand{}, 1234))
        << "port at 0x378 through /dev/parport0.  Clear Display running: 1234 port writes.";
    QTest::newRow("Test before its first step") << RunningTest(-1, -1) << NoPort + "  Test running.";
    QTest::newRow("Test at its first step")
        << RunningTest(0, 0) << NoPort + "  Test running: page 1 of 8, step 1 of 128.";
    QTest::newRow("Test at its last step")
        << RunningTest(7, 127) << NoPort + "  Test running: page 8 of 8, step 128 of 128.";
    QTest::newRow("command done") << Ended(DrawPictureCommand{}, "Draw Picture done in 0.25 s.", true)
                                  << NoPort + "  Draw Picture done in 0.25 s.";
    QTest::newRow("every note, between commands")
        << WithNotes(Ended(ShowBMPCommand{}, "Show BMP done in 0.30 s.", true))
        << NoPort + "  Show BMP done in 0.30 s.\n" + Note + "\n" + Verdict + "\n" + Overflow;
    QTest::newRow("only the bitmap note while running")
        << WithNotes(Running(ShowBMPCommand{}, 10))
        << NoPort + "  Show BMP running: 10 port writes.\n" + Note;
    StatusState verdictOnly = Ended(ClearDisplayCommand{}, "Clear Display done in 0.01 s.", true);
    verdictOnly.timingVerdict = Verdict;
    QTest::newRow("timing verdict") << verdictOnly << NoPort + "  Clear Display done in 0.01 s.\n" + Verdict;
    StatusState checkStarting = Running(WiringCheckCommand{}, 0);
    QTest::newRow("wiring check before its first step")
        << checkStarting << NoPort + "  Wiring check running: 0 port writes.";
    StatusState checkStep = Running(WiringCheckCommand{}, 9000);
    checkStep.wiringCheckStep = 2;
    QTest::newRow("wiring check on its last step")
        << checkStep
        << NoPort +
               "  Wiring check, step 3 of 3 (Both halves at once): a correctly wired module shows TOP in "
               "each half, in the middle of the screen: written on the top page, then moved down by one "
               "instruction that reaches both controllers at once. Press Next to go on.";
    QTest::newRow("capture replaying")
        << WithNotes(Running(ReplayCommand{}, 5000))
        << NoPort + "  Replay capture running: 5000 writes to the virtual module.\n" + Note;
    // WithNotes also set a timing verdict, yet the expected text leaves it out: with a capture
    // summary present, only its lines and the overflow sentence follow the outcome.
    StatusState replayed = WithNotes(Ended(ReplayCommand{}, "Replay capture done in 0.50 s.", true));
    replayed.bitmapNote.clear();
    replayed.captureSummary = QStringList{"Capture: vcd, ...", "Latched: ...", "Timing: E high lasted ..."};
    QTest::newRow("a capture's summary stands in for the Delay's verdict")
        << replayed
        << NoPort +
               "  Replay capture done in 0.50 s.\nCapture: vcd, ...\nLatched: ...\nTiming: E high lasted "
               "...\n" +
               Overflow;
    StatusState miswired = Ended(InitializeLCDCommand{}, "Initialize LCD done in 0.02 s.", true);
    miswired.wiringFault =
        "d3-low: data line 3 (pin 5 of the port, DB3 of the module) is open or shorted to ground";
    QTest::newRow("miswired virtual module")
        << miswired
        << NoPort +
               "  Initialize LCD done in 0.02 s.\nThe virtual module is wired with a fault: d3-low: data "
               "line 3 "
               "(pin 5 of the port, DB3 of the module) is open or shorted to ground.";
    QTest::newRow("play before its first frame")
        << Running(PlayCommand{}, 10) << NoPort + "  Play running: 10 port writes.";
    // With frames counted, the running line reports frames sent and dropped in place of port
    // writes; the row before it, with no frames yet, still reports writes.
    StatusState playing = Running(PlayCommand{}, 9000);
    playing.framesSent = 12;
    playing.framesDropped = 1;
    playing.playSummary = "play: 3 frames sent, ...";  // the last play's, told only between commands
    QTest::newRow("play running") << playing << NoPort + "  Play: frames sent 12, dropped 1.";
    StatusState played = Ended(PlayCommand{}, "Play stopped after 2.00 s.", false);
    played.playSummary = "play: 20 frames sent, 0 dropped, ...";
    played.timingVerdict = Verdict;
    QTest::newRow("play's summary, then the timing verdict")
        << played
        << NoPort + "  Play stopped after 2.00 s.\nplay: 20 frames sent, 0 dropped, ...\n" + Verdict;
    StatusState dark = Ended(ShowPictureCommand{}, "Show picture done in 0.10 s.", true);
    dark.displayOff = true;
    dark.savedFile = "trace.vcd";
    QTest::newRow("a file saved, and the display off")
        << dark
        << NoPort +
               "  Show picture done in 0.10 s.\nSaved trace.vcd.\nThe display is off: Initialize LCD "
               "switches it on.";
    // Here displayOff is set but the command runs, so the expected text has no display-off
    // sentence.
    StatusState darkRunning = Running(ShowPictureCommand{}, 10);
    darkRunning.displayOff = true;
    QTest::newRow("the display off is told between commands")
        << darkRunning << NoPort + "  Show picture running: 10 port writes.";
}

void StatusLineTest::text() {
    QFETCH(StatusState, state);
    QFETCH(QString, expected);
    // Compares the whole string, so any change of wording, spacing or note order fails.
    QCOMPARE(StatusText(state), expected);
}

// Clear Display makes 4266 writes when it runs to its end, Write Text a number that depends on the memo.
void StatusLineTest::progress_data() {
    QTest::addColumn<StatusState>("state");
    QTest::addColumn<int>("expected");

    QTest::newRow("nothing run yet") << Idle() << 0;
    QTest::newRow("just started") << Running(ClearDisplayCommand{}, 0) << 0;
    QTest::newRow("half way") << Running(ClearDisplayCommand{}, 2133) << 50;
    // 42 × 100 / 4266 is about 0.98 and the percent is rounded down to 0; at 43 writes it becomes
    // 1.
    QTest::newRow("one write short of 1%") << Running(ClearDisplayCommand{}, 42) << 0;
    QTest::newRow("all writes made") << Running(ClearDisplayCommand{}, 4266) << 100;
    // More writes than the 4266 expected are capped at 100, not above.
    QTest::newRow("more writes than usual") << Running(ClearDisplayCommand{}, 9000) << 100;
    // Write Text has no fixed count while running, so it shows 0 until it ends.
    QTest::newRow("count unknown") << Running(WriteTextCommand{}, 500) << 0;
    // A replay reports -1 while it runs and 100 once it has ended.
    QTest::newRow("a capture, known at its end") << Running(ReplayCommand{}, 500) << -1;
    QTest::newRow("a capture replayed")
        << Ended(ReplayCommand{}, "Replay capture done in 0.10 s.", true) << 100;
    QTest::newRow("ran to its end") << Ended(WriteTextCommand{}, "Write Text done in 0.10 s.", true) << 100;
    // A stopped command reports 0, whatever share of its writes it made.
    QTest::newRow("stopped") << Ended(ClearDisplayCommand{}, "Clear Display stopped after 1.00 s.", false)
                             << 0;
}

void StatusLineTest::progress() {
    QFETCH(StatusState, state);
    QFETCH(int, expected);
    QCOMPARE(ProgressPercent(state), expected);
}

// Elapsed milliseconds become seconds with two decimals: 1234 gives 1.23 and 40 gives 0.04; a
// failure shows the error text in place of the time.
void StatusLineTest::outcome_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<CommandRunner::Outcome>("outcome");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<QString>("expected");

    // The command name comes from each command's Info.name, so the expected text follows that
    // name.
    QTest::newRow("done") << QString(InitializeLCDCommand::Info.name.data()) << CommandRunner::Outcome::Done
                          << qint64{1234} << QString() << "Initialize LCD done in 1.23 s.";
    QTest::newRow("stopped") << QString(TestCommand::Info.name.data()) << CommandRunner::Outcome::Stopped
                             << qint64{40} << QString() << "Test stopped after 0.04 s.";
    QTest::newRow("failed") << QString(ClearDisplayCommand::Info.name.data())
                            << CommandRunner::Outcome::Failed << qint64{3}
                            << "'abc' is not a valid integer value"
                            << "Clear Display failed: 'abc' is not a valid integer value";
}

void StatusLineTest::outcome() {
    QFETCH(QString, command);
    QFETCH(CommandRunner::Outcome, outcome);
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, errorText);
    QFETCH(QString, expected);
    QCOMPARE(OutcomeText(command.toStdString(), outcome, elapsedMs, errorText), expected);
}

}  // namespace lcd::testing

// No application object is created: these slots call only functions of the status line and use no
// widgets.
QTEST_APPLESS_MAIN(lcd::testing::StatusLineTest)
#include "StatusLineTest.moc"
