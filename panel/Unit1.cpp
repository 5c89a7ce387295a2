// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "BitmapPreview.h"
#include "Controls.h"
#include "Dialogs.h"
#include "StatusLine.h"
#include "TextMemo.h"
#include "VirtualDisplay.h"
#include "VirtualModulePanel.h"
#include "picture/BitmapToShow.h"
#include "session/PlaySummary.h"

namespace lcd {
namespace {

// Title of the error box Button1Click shows when OpenPort reports a failure; the box's details are
// each failure reason followed by WithoutAPort, separated by blank lines.
const QString CouldNotOpenDriver = QStringLiteral("Could not open the DriverLINX driver.");
const QString WithoutAPort =
    QStringLiteral("Until a port opens, every command drives the virtual module alone.");
// Filters for the Open capture file dialog: .sr and .vcd files, with any file as the fallback
// choice.
const QStringList CaptureFilters{"Logic analyser captures (*.sr *.vcd)", "All files (*)"};
// Shown both when Button8Click's header check throws and when a ShowBMPCommand fails on the
// command thread, so the two failures read the same to the person.
const QString CouldNotShowBitmap = QStringLiteral("Could not load or display bitmap");

// A module check's finding as a sentence of its own.
QString Sentence(const std::string& finding) {
    // Only the first character is raised and a full stop appended: "busy flag stuck" becomes "Busy
    // flag stuck."; an empty finding becomes just ".".
    QString text = QString::fromStdString(finding);
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
    }
    return text + ".";
}

// The window's outer rectangle, frame included; the constructor and showEvent take the frame off
// it so the frame's outside lands on these bounds.
const QRect OuterBounds(234, 218, 685, 549);
// Top-left corner of the bitmap preview; Button8Click measures the preview's room from here to the
// window's right edge and down to ModuleTop, less PreviewMargin.
const QPoint PreviewPlace(340, 100);
// The preview's room: from its place to the window's right edge, above the virtual module, clear of the memo.
constexpr int PreviewMargin = 8;

// The virtual module's panel goes where none of the window's fixed controls sits: right of the Memo and
// the BMP buttons, below the preview's place.
constexpr int ModuleLeft = 400;
// Besides placing the panel, this bounds the preview's height: 184 - 100 - 8 leaves 76 pixels;
// with a width() of 677 the width is 677 - 340 - 8 = 329.
constexpr int ModuleTop = 184;

}  // namespace

// Members initialise in declaration order: calls_, then session_ built on it, then DLPortIO1 bound
// to the session's port, and runner_ last, given the session. A null dialogs gets a QtDialogs
// owned here.
TForm1::TForm1(std::unique_ptr<Dialogs> dialogs, PortSystemCalls* calls, const PerformanceCounter& counter,
               const FrameSleep& sleep, QWidget* parent)
    : QWidget(parent),
      calls_(calls != nullptr ? *calls : LinuxPortSystemCalls()),
      session_(calls_, counter, sleep),
      DLPortIO1(session_.Port()),
      dialogs_(dialogs ? std::move(dialogs) : std::make_unique<QtDialogs>(this)),
      runner_(session_) {
    setObjectName("Form1");
    setWindowTitle("LCD Test for KS0108 / HD61202");
    setFont(PanelFont());
    // The button colour goes into the Window role, and auto fill paints it, so the form's
    // background matches the buttons' face.
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);
    setAutoFillBackground(true);
    // Until the window system tells the frame's size, assume a common one so the outer bounds come out right.
    setGeometry(OuterBounds.adjusted(4, 30, -4, -4));

    // Both builders run before any connection or UpdateStatus, because UpdateStatus writes to the
    // status line, Next button and progress bar that BuildModulePanel creates.
    BuildControls();
    BuildModulePanel();
    connect(&runner_, &CommandRunner::Finished, this, &TForm1::CommandFinished);
    // The note stays in bitmapNote_ for the status line until the next RunCommand clears it; a
    // picture of another size or depth gets a pointer to the menu action that fits it.
    connect(&runner_, &CommandRunner::BitmapPreviewReady, this, [this](const PreviewedBitmap& bitmap) {
        BitmapPreview->Show(bitmap);
        bitmapNote_ = bitmap.note;
        if (bitmap.otherSizeOrDepth) {
            bitmapNote_ += " Module > Picture from file... fits it to the display.";
        }
        UpdateStatus();
    });
    // Started in RunCommand and stopped in CommandFinished, so the status is redrawn every 100 ms
    // only while a command runs.
    connect(&statusTimer_, &QTimer::timeout, this, &TForm1::UpdateStatus);
    UpdateStatus();
}

TForm1::~TForm1() {
    // Waits for the command thread to finish before any member it works on is destroyed.
    runner_.StopAndWait();
}

void TForm1::BuildControls() {
    Label(this, "Label2", "Press this 1st", QRect(0, 48, 62, 13));
    Label(this, "Label3", "Then this", QRect(0, 96, 44, 13));
    Button1 = Button(this, "Button1", "StartDriver", 72, 40);
    Button2 = Button(this, "Button2", "Initialize LCD", 72, 88);
    Button3 = Button(this, "Button3", "Clear Display", 168, 40);
    Button4 = Button(this, "Button4", "Write Text", 72, 200);
    // NoWrap keeps every row the memo shows one line of the text, the unit DisplayLines hands to
    // Write Text.
    Memo1 = Place<TextMemo>(this, "Memo1", QRect(160, 200, 217, 129));
    Memo1->setPlainText("Memo1");
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Button5 = Button(this, "Button5", "Draw Picture", 72, 352);
    CheckBox1 = Place<QCheckBox>(this, "CheckBox1", QRect(160, 176, 97, 17));
    CheckBox1->setText("Small Font");
    Button6 = Button(this, "Button6", "Test", 216, 112);
    Button7 = Button(this, "Button7", "Open BMP", 336, 16);
    Button8 = Button(this, "Button8", "Show BMP", 336, 56);
    Label(this, "Label1", "Delay:", QRect(56, 424, 30, 13));
    Edit1 = Place<QLineEdit>(this, "Edit1", QRect(88, 416, 121, 21));
    // The Delay text is never parsed here; RunCommand hands it as it stands to the session at each
    // command's start.
    Edit1->setText("1");

    BitmapPreview = new PreviewLabel(this, PreviewPlace);

    // Consecutive pairs are chained from index 1, so eleven widgets take ten setTabOrder calls.
    const QList<QWidget*> tabOrder{Button1,   Button2, Button3, Button4, Memo1, Button5,
                                   CheckBox1, Button6, Button7, Button8, Edit1};
    for (qsizetype i = 1; i < tabOrder.size(); ++i) {
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
}

void TForm1::BuildModulePanel() {
    // The panel's signals lead its menu commands back to this window, so commands from the menu
    // pass the same RunCommand guard as the buttons.
    modulePanel_ = new VirtualModulePanel(session_, runner_, *dialogs_, this);
    connect(modulePanel_, &VirtualModulePanel::WiringCheckAsked, this, &TForm1::WiringCheckClick);
    connect(modulePanel_, &VirtualModulePanel::ModuleCheckAsked, this, &TForm1::ModuleCheckClick);
    connect(modulePanel_, &VirtualModulePanel::CaptureReplayAsked, this, &TForm1::OpenCaptureClick);
    connect(modulePanel_, &VirtualModulePanel::WiringChanged, this, &TForm1::UpdateStatus);
    connect(modulePanel_, &VirtualModulePanel::PowerCycled, this, &TForm1::UpdateStatus);
    connect(modulePanel_, &VirtualModulePanel::Saved, this, [this](const QString& path) {
        savedFile_ = QFileInfo(path).fileName();
        UpdateStatus();
    });
    connect(modulePanel_, &VirtualModulePanel::CommandAsked, this, &TForm1::RunCommand);
    // Placed first because Stop, Next and the progress bar below are positioned from its geometry.
    modulePanel_->move(ModuleLeft, ModuleTop);
    // Stop sits at the right end of the panel's row of buttons, the progress bar under that row.
    const QRect module = modulePanel_->geometry();
    // QRect's right() is left + width - 1, so right() + 1 - 75 makes a button 75 wide end flush
    // with the panel's right edge; its top aligns with the panel's button row.
    stopButton_ = Button(this, "StopButton", "Stop", module.right() + 1 - 75,
                         module.bottom() + 1 - VirtualModulePanel::ButtonHeight);
    stopButton_->setEnabled(false);
    connect(stopButton_, &QPushButton::clicked, this, &TForm1::StopClick);
    // Next stands left of Stop, for the wiring check's steps.
    nextButton_ = Button(this, "NextButton", "Next", stopButton_->x() - 75 - 6, stopButton_->y());
    nextButton_->setEnabled(false);
    connect(nextButton_, &QPushButton::clicked, this, &TForm1::NextClick);

    // module.bottom() + 9 leaves an 8-pixel gap under the panel, and the bar spans the panel's
    // full width.
    progress_ =
        Place<QProgressBar>(this, "Progress", QRect(module.left(), module.bottom() + 9, module.width(), 14));
    progress_->setTextVisible(false);
    progress_->setRange(0, 100);
    progress_->setValue(0);

    statusLine_ = Place<QLabel>(this, "StatusLine", QRect(8, 446, 665, 64));
    statusLine_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    statusLine_->setWordWrap(true);
    statusLine_->setTextFormat(Qt::PlainText);  // it quotes files' names
    statusLine_->setFrameShape(QFrame::StyledPanel);
}

VirtualDisplay& TForm1::Display() const {
    return modulePanel_->Display();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // showEvent fires on every show; placed_ makes the frame correction happen once, and only when
    // a native window exists whose frame margins can be asked for, otherwise a later show tries
    // again.
    if (placed_ || windowHandle() == nullptr) {
        return;
    }
    placed_ = true;
    const QMargins frame = windowHandle()->frameMargins();
    // Frame margins of 4, 30, 4, 4 give the same geometry the constructor assumed; any other frame
    // corrects it here.
    setGeometry(OuterBounds.marginsRemoved(frame));
}

void TForm1::closeEvent(QCloseEvent* event) {
    // closing_ goes up first so that CommandFinished, which the stop can bring, shows no boxes and
    // RunCommand starts nothing; the port closes only after the command thread has stopped.
    closing_ = true;
    runner_.StopAndWait();
    session_.ClosePort();
    event->accept();
}

// --- commands ---------------------------------------------------------------------------------------

void TForm1::Button1Click() {
    // The driver path is set to the executable's directory before the open is tried.
    DLPortIO1.DriverPath = QCoreApplication::applicationDirPath().toStdString();
    const std::optional<PortFailure> failure =
        session_.OpenPort(portChoice_.RequestToOpen(calls_, *dialogs_));
    // The status is updated before any error box, so it already shows the port's state while the
    // box is up.
    UpdateStatus();
    if (failure) {
        // Each way's reason, which says what helps it, and the way on.
        QStringList details;
        for (const std::string& reason : failure->reasons) {
            details << QString::fromStdString(reason);
        }
        details << WithoutAPort;
        dialogs_->ErrorBox(CouldNotOpenDriver, details.join("\n\n"));
    }
}

void TForm1::Button2Click() {
    RunCommand(InitializeLCDCommand{});
}

void TForm1::Button3Click() {
    RunCommand(ClearDisplayCommand{});
}

void TForm1::Button4Click() {
    // The request carries the memo's lines and the font choice as they are at the click, so the
    // command thread never reads the widgets.
    RunCommand(WriteTextCommand{.lines = Memo1->DisplayLines(), .smallFont = CheckBox1->isChecked()});
}

void TForm1::Button5Click() {
    RunCommand(DrawPictureCommand{});
}

void TForm1::Button6Click() {
    // testStepPause is read at the click; setting it later affects only the next Test.
    RunCommand(TestCommand{.pause = testStepPause});
}

void TForm1::Button7Click() {
    // Only chooses the file; nothing is read from it until Show BMP.
    OpenPictureDialog1.Execute(*dialogs_);
}

void TForm1::Button8Click() {
    // The same guard as RunCommand, needed here because the header check and its message box come
    // before RunCommand is reached.
    if (runner_.IsRunning() || closing_) {
        return;
    }
    // encodeName turns the name into the file system's local encoding, so the std::string path
    // opens the file that was chosen.
    const std::string path = QFile::encodeName(OpenPictureDialog1.FileName).toStdString();
    // Only the header is read here; a file that is plainly no bitmap changes nothing, not even the status.
    try {
        CheckBitmapHeader(path);
    } catch (const std::runtime_error&) {
        dialogs_->ShowMessage(CouldNotShowBitmap);
        return;
    }
    // Decoding a large picture takes long, so the command does it and hands back the preview scaled into
    // its room; the window stays live and never holds more of the picture than that.
    RunCommand(ShowBMPCommand{.file = path,
                              .previewSize = QSize(width() - PreviewPlace.x() - PreviewMargin,
                                                   ModuleTop - PreviewPlace.y() - PreviewMargin)});
}

void TForm1::StopClick() {
    // Only asks the runner to stop; controls come back when Finished reaches CommandFinished.
    runner_.RequestStop();
}

void TForm1::WiringCheckClick() {
    // untilNext makes the check wait between steps; UpdateStatus enables Next while the session
    // waits.
    RunCommand(WiringCheckCommand{.untilNext = true});
}

void TForm1::ModuleCheckClick() {
    RunCommand(VerifyCommand{});
}

void TForm1::NextClick() {
    // Next is disabled at once and UpdateStatus enables it again only when the session is waiting
    // for a step.
    nextButton_->setEnabled(false);
    session_.AllowNextStep();
}

void TForm1::OpenCaptureClick() {
    if (runner_.IsRunning() || closing_) {
        return;
    }
    // The dialog opens at the last capture chosen; an empty path means the choice was cancelled
    // and nothing changes.
    const QString path = dialogs_->OpenFileName(captureFile_, CaptureFilters);
    if (path.isEmpty()) {
        return;
    }
    // Kept only for a real choice: it seeds the next dialog and names the capture in
    // CommandFinished.
    captureFile_ = path;
    RunCommand(ReplayCommand{.file = QFile::encodeName(path).toStdString()});
}

void TForm1::RunCommand(CommandRequest request) {
    // One command at a time, and none once the window is closing; a request made then is dropped.
    if (runner_.IsRunning() || closing_) {
        return;
    }
    // The previous command's notes and summaries are cleared so the status line speaks only of
    // this one.
    bitmapNote_.clear();
    savedFile_.clear();
    captureSummary_.clear();
    playSummary_.clear();
    statusLine_->setToolTip({});
    // A copy is kept before the request moves to the runner; UpdateStatus and CommandFinished test
    // which command it is.
    command_ = request;
    commandDone_ = false;
    session_.SetDelayText(Edit1->text().toStdString());
    session_.NewRecording();
    // Baseline for the status line's write count: 1200 steps at the start and 1450 now shows 250
    // writes.
    writesAtStart_ = session_.Module().Snapshot().stepCount;
    commandClock_.start();
    // Controls are disabled before the runner starts, so no click can slip in between.
    SetCommandControlsEnabled(false);
    runner_.Start(std::move(request));
    statusTimer_.start(100);
    UpdateStatus();
}

void TForm1::CommandFinished(const RunReport& report) {
    // The poll stops first; Refresh draws the final picture now instead of waiting for the
    // display's next poll.
    statusTimer_.stop();
    Display().Refresh();
    // Only the Done outcome counts as having run to its end; any other leaves it false.
    commandDone_ = report.outcome == RunOutcome::Done;
    traceOverflowed_ = report.traceOverflowed;
    // As lcdctl: a play that failed before its first frame has nothing to sum up.
    if (report.play && (report.outcome != RunOutcome::Failed || report.play->framesSent > 0)) {
        playSummary_ = QString::fromStdString(PlaySummaryLine(*report.play));
    }
    if (report.capture) {
        // The short summary goes into the status line and the whole summary into its tooltip.
        for (const std::string& line : ShortSummaryLines(*report.capture)) {
            captureSummary_ << QString::fromStdString(line);
        }
        QStringList whole;
        for (const std::string& line : SummaryLines(*report.capture)) {
            whole << QString::fromStdString(line);
        }
        statusLine_->setToolTip(whole.join("\n"));
    }
    const bool replay = std::holds_alternative<ReplayCommand>(command_);
    // A replay is named after its capture file; any other command by the report's command name,
    // read as UTF-8.
    modulePanel_->SetLastCommandName(
        replay ? "the capture " + QFileInfo(captureFile_).fileName()
               : QString::fromUtf8(report.command.data(), static_cast<qsizetype>(report.command.size())));
    const QString errorText = QString::fromStdString(report.error);
    // The elapsed time runs from commandClock_'s start in RunCommand.
    lastOutcome_ = OutcomeText(report.command, report.outcome, commandClock_.elapsed(), errorText);
    // Controls and status are restored before any box, so the window behind a box already shows
    // the final state.
    SetCommandControlsEnabled(true);
    UpdateStatus();
    if (report.verdict && !closing_) {
        QStringList findings;
        for (const std::string& finding : report.verdict->findings) {
            findings << Sentence(finding);
        }
        dialogs_->ShowMessage(findings.join("\n"));
    }
    // A failed Show BMP gets the fixed bitmap message; any other failure shows its error text.
    if (report.outcome == RunOutcome::Failed && !closing_) {
        if (std::holds_alternative<ShowBMPCommand>(command_)) {
            dialogs_->ShowMessage(CouldNotShowBitmap);
        } else {
            dialogs_->ShowException(errorText);
        }
    }
    // Emitted last, after the outcome and every box have been shown.
    emit CommandEnded(report.outcome);
}

void TForm1::SetCommandControlsEnabled(bool enabled) {
    // Stop's state is the opposite of this list's, so it is enabled exactly while a command runs.
    for (QWidget* control :
         std::initializer_list<QWidget*>{Button1, Button2, Button3, Button4, Button5, Button6, Button7,
                                         Button8, Memo1, CheckBox1, Edit1}) {
        control->setEnabled(enabled);
    }
    // Also blocks the menu's actions and the picture dialog's send while a command runs.
    modulePanel_->SetMenuEnabled(enabled);
    stopButton_->setEnabled(!enabled);
}

void TForm1::UpdateStatus() {
    const ModuleSnapshot snapshot = session_.Module().Snapshot();
    StatusState state;
    // The port description appears only while the hardware is active.
    if (DLPortIO1.ActiveHW()) {
        state.portDescription = QString::fromStdString(DLPortIO1.OpenedThrough());
    }
    state.command = command_;
    state.running = runner_.IsRunning();
    state.writes = snapshot.stepCount - writesAtStart_;
    const TestProgress& test = session_.State().testProgress;
    state.testPage = test.page;
    state.testStep = test.step;
    state.lastOutcome = lastOutcome_;
    state.lastRanToEnd = commandDone_;
    state.bitmapNote = bitmapNote_;
    state.savedFile = savedFile_;
    // A capture's timing is its own; raising our Delay changes nothing about it.
    if (snapshot.timing.AnyViolation() && !std::holds_alternative<ReplayCommand>(command_)) {
        state.timingVerdict = QString::fromStdString(snapshot.timing.Verdict());
    }
    // A capture sets the display as it did; only a command of ours is what Initialize LCD would fix.
    state.displayOff =
        !lastOutcome_.isEmpty() && !std::holds_alternative<ReplayCommand>(command_) && snapshot.DisplayOff();
    state.captureSummary = captureSummary_;
    // Frame counts are shown only while a play is running.
    if (state.running && std::holds_alternative<PlayCommand>(command_)) {
        // Counts the command thread adds to: read here, on the window's thread, at each update.
        const PlayProgress& play = session_.State().playProgress;
        state.framesSent = play.framesSent;
        state.framesDropped = play.framesDropped;
    }
    state.playSummary = playSummary_;
    state.traceOverflowed = traceOverflowed_;
    state.wiringCheckStep = runner_.WiringCheckStep();
    const WiringFault fault = session_.Wiring().Fault();
    // The wiring fault appears only when the wiring differs from the correct one.
    if (fault != CorrectWiring) {
        state.wiringFault = QString::fromStdString(FaultName(fault) + ": " + FaultAdvice(fault));
    }
    // Next is enabled only while a wiring check runs and the session waits for the person.
    nextButton_->setEnabled(state.running && std::holds_alternative<WiringCheckCommand>(command_) &&
                            session_.WaitingForNextStep());
    statusLine_->setText(StatusText(state));
    const int percent = ProgressPercent(state);
    // A negative percent gives a 0..0 range, which Qt shows as a busy bar with the value held at
    // 0; 37 gives 0..100 at 37.
    progress_->setMaximum(percent < 0 ? 0 : 100);  // no maximum: a busy bar
    progress_->setValue(std::max(percent, 0));
}

}  // namespace lcd
