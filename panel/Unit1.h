// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "BitmapPreview.h"
#include "CommandRunner.h"
#include "Dialogs.h"
#include "OpenPictureDialog.h"
#include "PortChoice.h"
#include "port/PortSystemCalls.h"
#include "session/Session.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace lcd {

class TextMemo;
class VirtualDisplay;
class VirtualModulePanel;

// The test panel. Each button's command runs on the session's command thread with a snapshot of the
// settings it reads; while it runs, the command buttons and settings are disabled and Stop ends it at once.
class TForm1 : public QWidget {
    Q_OBJECT
    PortSystemCalls& calls_;
    Session session_;

  public:
    // dialogs: where boxes go, null for the real message boxes; calls: the kernel behind port access,
    // null for this machine's; counter: what the bus waits on and stamps writes with; sleep: how a play
    // waits between frames. Both must outlive the window.
    explicit TForm1(std::unique_ptr<Dialogs> dialogs = nullptr, PortSystemCalls* calls = nullptr,
                    const PerformanceCounter& counter = SystemCounter(),
                    const FrameSleep& sleep = ThreadSleep(), QWidget* parent = nullptr);
    ~TForm1() override;

    TDLPortIO& DLPortIO1;
    TOpenPictureDialog OpenPictureDialog1;

    const ModuleModel& Module() const { return session_.Module(); }
    const WiringLayer& Wiring() const { return session_.Wiring(); }
    const BusRecorder& Recorder() const { return session_.Recorder(); }
    const CommandRunner& Runner() const { return runner_; }
    VirtualDisplay& Display() const;
    // Every step of the pins also goes to this listener while it is attached (on the command thread).
    void AttachListener(PinListener& listener) { session_.AttachListener(listener); }
    void DetachListener(PinListener& listener) { session_.DetachListener(listener); }
    // The pause after each step of Test; tests set it to zero.
    std::chrono::milliseconds testStepPause = TestStepPause;

    void Button1Click();  // StartDriver
    void Button2Click();  // Initialize LCD
    void Button3Click();  // Clear Display
    void Button4Click();  // Write Text
    void Button5Click();  // Draw Picture
    void Button6Click();  // Test
    void Button7Click();  // Open BMP
    void Button8Click();  // Show BMP
    void StopClick();
    void WiringCheckClick();  // the Module menu's Wiring check
    void NextClick();         // on to the wiring check's next step
    void OpenCaptureClick();  // the Module menu's Open capture...
    void ModuleCheckClick();  // the Module menu's Check the module

  signals:
    // After a command's outcome has been reported.
    void CommandEnded(lcd::RunOutcome outcome);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void BuildControls();
    void BuildModulePanel();
    void RunCommand(CommandRequest request);
    void CommandFinished(const RunReport& report);
    void SetCommandControlsEnabled(bool enabled);
    void UpdateStatus();

    std::unique_ptr<Dialogs> dialogs_;
    CommandRunner runner_;

    CommandRequest command_;  // the running command, or the last one
    QString lastOutcome_;
    QString bitmapNote_;
    QString savedFile_;           // StatusState::savedFile
    QString captureFile_;         // the capture last chosen, where the next choice starts
    QStringList captureSummary_;  // what the last replay showed, while it is the last command
    QString playSummary_;         // what the last play did, while it is the last command
    bool traceOverflowed_ = false;
    PortChoice portChoice_;
    std::uint64_t writesAtStart_ = 0;
    QElapsedTimer commandClock_;
    QTimer statusTimer_;
    bool commandDone_ = false;  // the last command ran to its end
    bool closing_ = false;
    bool placed_ = false;

    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;
    QPushButton* Button6;
    QPushButton* Button7;
    QPushButton* Button8;
    TextMemo* Memo1;
    QCheckBox* CheckBox1;
    QLineEdit* Edit1;
    PreviewLabel* BitmapPreview;
    VirtualModulePanel* modulePanel_;
    QPushButton* stopButton_;
    QPushButton* nextButton_;
    QProgressBar* progress_;
    QLabel* statusLine_;
};

}  // namespace lcd
