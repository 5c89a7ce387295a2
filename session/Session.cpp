// SPDX-License-Identifier: GPL-3.0-or-later
#include "Session.h"

#include <exception>
#include <functional>

#include "capture/CaptureReplay.h"
#include "display/PortAdvice.h"
#include "display/PortBackend.h"
#include "drawing/PictureConverter.h"

namespace lcd {
namespace {

PlayReport MakePlayReport(const PlayProgress& progress, std::uint64_t portWrites) {
    PlayReport report;
    report.framesSent = progress.framesSent;
    report.framesDropped = progress.framesDropped;
    report.seconds = static_cast<double>(progress.elapsedNs) / 1e9;
    if (report.framesSent > 0) {
        const auto sent = static_cast<double>(report.framesSent);
        report.portWritesPerFrame = static_cast<double>(portWrites) / sent;
        report.sendingMsPerFrame = static_cast<double>(progress.sendingNs) / 1e6 / sent;
        report.framesPerSecond = report.seconds > 0 ? sent / report.seconds : 0;
    }
    return report;
}

// A capture's writes on their way to the session's listeners. Its first data write and first control
// write give the levels the capture began with; once both have gone by, levelsTaken runs.
class CaptureInput : public PortWriteListener {
  public:
    CaptureInput(PortWriteListener& writes, std::function<void()> levelsTaken)
        : writes_(writes), levelsTaken_(std::move(levelsTaken)) {}

    void PortWritten(std::uint16_t address, std::uint16_t value, std::int64_t timestampNs) override {
        writes_.PortWritten(address, value, timestampNs);
        if (!taken_) {
            dataSeen_ = dataSeen_ || address == DataRegister;
            controlSeen_ = controlSeen_ || address == ControlRegister;
            taken_ = dataSeen_ && controlSeen_;
            if (taken_) {
                levelsTaken_();
            }
        }
    }

  private:
    PortWriteListener& writes_;
    std::function<void()> levelsTaken_;
    bool dataSeen_ = false;
    bool controlSeen_ = false;
    bool taken_ = false;
};

}  // namespace

Session::Session(PortSystemCalls& calls, const PerformanceCounter& counter, const FrameSleep& sleep)
    : port_(calls), bus_(port_, delay_, stop_, counter), clock_(counter, sleep) {
    writes_.Attach(wiring_);
    writes_.Attach(recorder_);
    port_.AttachListener(portLevels_);
    port_.AttachListener(writes_);
}

Session::~Session() {
    port_.DetachListener(writes_);
    port_.DetachListener(portLevels_);
}

std::optional<PortFailure> Session::OpenPort(const PortWay& way) {
    port_.OpenDriver(way);
    if (port_.ActiveHW()) {
        return std::nullopt;
    }
    PortFailure failure{port_.FailureReasons(), false, PortAdvice()};
    if (const auto ports = port_.KnownParports(); ports && ParportChoiceNeeded(*ports)) {
        failure.portMustBeNamed = true;
    }
    return failure;
}

void Session::NewRecording() {
    if (recordingIsCapture_) {
        // The recording starts from the registers the port holds, not from where the capture ended.
        recorder_.PortWritten(DataRegister, portLevels_.data, portLevels_.lastNs);
        recorder_.PortWritten(ControlRegister, portLevels_.control, portLevels_.lastNs);
        recordingIsCapture_ = false;
    }
    recorder_.Clear();
    module_.ResetTimingChecks();
}

RunReport Session::Run(const CommandRequest& request) {
    CommandEvents none;
    return Run(request, none);
}

RunReport Session::Run(const CommandRequest& request, CommandEvents& events) {
    if (recordingIsCapture_ && request.kind != CommandKind::ReplayCapture) {
        NewRecording();
    }
    RunReport report;
    report.command = request.kind;
    const std::uint64_t writesBefore = portLevels_.writes;
    if (request.kind == CommandKind::PlayAnimation) {
        playProgress_.Reset();
    }
    try {
        stop_.ThrowIfRequested();
        RunCommand(request, events, report);
    } catch (const CommandStopped&) {
        report.outcome = RunOutcome::Stopped;
    } catch (const std::exception& error) {
        report.outcome = RunOutcome::Failed;
        report.error = error.what();
    } catch (...) {
        report.outcome = RunOutcome::Failed;
        report.error = "the command failed with an unknown error";
    }
    report.portWrites = portLevels_.writes - writesBefore;
    // A capture's timing is its firmware's, which no Delay of ours changes: its summary tells it.
    if (request.kind != CommandKind::ReplayCapture) {
        report.timingVerdict = TimingVerdict();
    }
    report.traceOverflowed = recorder_.Overflowed();
    if (request.kind == CommandKind::PlayAnimation) {
        report.play = MakePlayReport(playProgress_, report.portWrites);
    }
    return report;
}

void Session::RunCommand(const CommandRequest& request, CommandEvents& events, RunReport& report) {
    switch (request.kind) {
        case CommandKind::InitializeLCD:
            InitLCD(bus_);
            break;
        case CommandKind::ClearDisplay:
            ClearDisplay(bus_);
            break;
        case CommandKind::WriteText:
            WriteText(bus_, request.lines, request.smallFont);
            break;
        case CommandKind::DrawPicture:
            DrawPicture(bus_);
            break;
        case CommandKind::ShowBMP: {
            const std::shared_ptr<const BitmapToShow> bitmap =
                request.bitmap ? request.bitmap
                               : std::make_shared<const BitmapToShow>(
                                     ReadBitmapToShow(request.file, request.previewSize));
            events.BitmapRead(*bitmap);
            stop_.ThrowIfRequested();
            ShowBMPOnDisplay(bus_, bitmap_, bitmap->fileBytes, bitmap->byteCount);
            break;
        }
        case CommandKind::ShowPicture: {
            const GrayPicture picture = request.grayPicture
                                            ? *request.grayPicture
                                            : LoadGrayPicture(request.file, request.picture.geometry);
            stop_.ThrowIfRequested();
            ShowPictureOnDisplay(bus_, picture, request.picture.tone);
            break;
        }
        case CommandKind::Test: {
            // Between runs no Test is anywhere, so a face never shows where the last one ended.
            struct ProgressReset {
                TestProgress& progress;
                ~ProgressReset() {
                    progress.page = -1;
                    progress.step = -1;
                }
            } const reset{testProgress_};
            RunTest(bus_, stop_, testProgress_, request.pause);
            break;
        }
        case CommandKind::PlayAnimation: {
            const std::shared_ptr<const PictureFileBytes> picture =
                request.animation ? request.animation
                                  : std::make_shared<const PictureFileBytes>(ReadPlayedFile(request.file));
            PictureFrames frames(picture, request.picture);
            stop_.ThrowIfRequested();
            PlayFrames(bus_, frames, request.play, clock_, stop_, playProgress_);
            break;
        }
        case CommandKind::WiringCheck:
            RunWiringCheck(bus_, [&](std::size_t step) {
                events.WiringCheckStepShown(step);
                if (request.untilNext) {
                    nextStep_.Wait(stop_);
                } else if (request.pause.count() > 0) {
                    stop_.Pause(request.pause);
                }
            });
            break;
        case CommandKind::ReplayCapture:
            ReplayCaptureFile(request, report);
            break;
    }
}

void Session::ReplayCaptureFile(const CommandRequest& request, RunReport& report) {
    CaptureInput input(writes_, [this] {
        // The recording holds the capture alone, from the levels it began with.
        recorder_.Clear();
        recordingIsCapture_ = true;
    });
    // However the replay ends, the port's levels take the module's pins back.
    struct GiveBack {
        Session& session;
        ~GiveBack() {
            if (session.recordingIsCapture_) {
                session.GiveThePinsBackToThePort();
            }
        }
    } const giveBack{*this};
    report.capture = ReplayCapture(request.file, request.replay, input, module_, stop_);
}

void Session::GiveThePinsBackToThePort() {
    module_.TakeNextWritesAsLevels();
    wiring_.PortWritten(DataRegister, portLevels_.data, portLevels_.lastNs);
    wiring_.PortWritten(ControlRegister, portLevels_.control, portLevels_.lastNs);
}

std::string Session::TimingVerdict() const {
    const ModuleSnapshot snapshot = module_.Snapshot();
    return snapshot.timing.AnyViolation() ? snapshot.timing.Verdict() : std::string();
}

ReplayTrace Session::LastRecording() const {
    ReplayTrace trace = TraceOf(recorder_);
    trace.fromCapture = recordingIsCapture_;
    return trace;
}

void Session::Rewire(WiringFault fault) {
    RewireAndReplay(wiring_, module_, fault, LastRecording());
    if (recordingIsCapture_) {
        GiveThePinsBackToThePort();
    }
}

}  // namespace lcd
