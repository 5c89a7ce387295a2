#include "Session.h"

#include <exception>

#include "display/PortAdvice.h"
#include "display/PortBackend.h"
#include "drawing/PictureConverter.h"
#include "module/FaultReplay.h"

namespace lcd {

Session::Session(PortSystemCalls& calls, const PerformanceCounter& counter)
    : port_(calls), bus_(port_, delay_, stop_, counter) {
    port_.AttachListener(wiring_);
    port_.AttachListener(recorder_);
}

Session::~Session() {
    port_.DetachListener(recorder_);
    port_.DetachListener(wiring_);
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
    recorder_.Clear();
    module_.ResetTimingChecks();
}

RunReport Session::Run(const CommandRequest& request) {
    CommandEvents none;
    return Run(request, none);
}

RunReport Session::Run(const CommandRequest& request, CommandEvents& events) {
    RunReport report;
    report.command = request.kind;
    const std::uint64_t writesBefore = module_.Snapshot().writeCount;
    try {
        stop_.ThrowIfRequested();
        RunCommand(request, events);
    } catch (const CommandStopped&) {
        report.outcome = RunOutcome::Stopped;
    } catch (const std::exception& error) {
        report.outcome = RunOutcome::Failed;
        report.error = error.what();
    } catch (...) {
        report.outcome = RunOutcome::Failed;
        report.error = "the command failed with an unknown error";
    }
    report.portWrites = module_.Snapshot().writeCount - writesBefore;
    report.timingVerdict = TimingVerdict();
    report.traceOverflowed = recorder_.Overflowed();
    return report;
}

void Session::RunCommand(const CommandRequest& request, CommandEvents& events) {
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
    }
}

std::string Session::TimingVerdict() const {
    const ModuleSnapshot snapshot = module_.Snapshot();
    return snapshot.timing.AnyViolation() ? snapshot.timing.Verdict() : std::string();
}

void Session::Rewire(WiringFault fault) {
    RewireAndReplay(wiring_, module_, fault, TraceOf(recorder_));
}

}  // namespace lcd
