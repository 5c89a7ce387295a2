// SPDX-License-Identifier: GPL-3.0-or-later
#include "Session.h"

#include <exception>

namespace lcd {

// Members are initialised in their declared order, so driven_, delay_ and stop_ exist before bus_
// takes them.
Session::Session(PortSystemCalls& calls, const PerformanceCounter& counter, const FrameSleep& sleep)
    : port_(calls), bus_(driven_, delay_, stop_, counter), state_(counter, sleep) {
    // The order of attaching is the order of delivery: each step reaches the port, then the step
    // counter, then the wiring layer, then the recorder.
    followers_.Attach(wiring_);
    followers_.Attach(recorder_);
    driven_.Attach(port_);
    driven_.Attach(steps_);
    driven_.Attach(followers_);
    // The bus is paced by the port, and its reads go through reader_, which picks the hardware or
    // the virtual module.
    bus_.PaceWith(&port_);
    bus_.ReadWith(&reader_);
}

std::string Session::ModuleReader::CannotRead() const {
    return session_.port_.CannotRead();
}

std::vector<std::uint8_t> Session::ModuleReader::ReadPins(PinLevels levels, std::uint32_t count) {
    // An open hardware transport answers reads; otherwise the wiring layer answers from the
    // virtual module.
    if (session_.port_.ActiveHW()) {
        return session_.port_.ReadPins(levels, count);
    }
    return session_.wiring_.Answers(levels, count);
}

Session::~Session() = default;

std::optional<PortFailure> Session::OpenPort(const PortRequest& wanted) {
    port_.OpenDriver(wanted);
    // OpenDriver is called on every request; the result counts as success when hardware is active
    // or when the request asked for no port.
    if (port_.ActiveHW() || wanted.OpensNothing()) {
        return std::nullopt;
    }
    return PortFailure{port_.FailureReasons(), port_.PortToName()};
}

void Session::NewRecording() {
    if (recordingIsCapture_) {
        // The recording starts from the levels the bus drives, not from where the capture ended.
        recorder_.ClearFrom(bus_.Levels());
        recordingIsCapture_ = false;
    }
    recorder_.Clear();
    // The timing checks are reset together with the recorder, so the verdict covers only the
    // commands from here on.
    module_.ResetTimingChecks();
}

RunReport Session::Run(const CommandRequest& request) {
    CommandEvents none;
    return Run(request, none);
}

RunReport Session::Run(const CommandRequest& request, CommandEvents& events) {
    // A capture's recording is replaced before the command runs, so the command's steps are not
    // added to the capture.
    if (recordingIsCapture_) {
        NewRecording();
    }
    state_.NewRun();
    RunReport report;
    report.command = InfoOf(request).name;
    // Only steps driven by the bus reach steps_, because replayed capture steps go to followers_
    // alone. The difference after the run is therefore this command's port writes, and zero for a
    // replay.
    const std::uint64_t stepsBefore = steps_.steps;
    CommandContext context{bus_, stop_, events, state_, captureInput_, module_, report, port_.Opened()};
    try {
        // A stop requested before the run makes it Stopped without running the command.
        stop_.ThrowIfRequested();
        std::visit([&](const auto& command) { command.Run(context); }, request);
    } catch (const CommandStopped&) {
        report.outcome = RunOutcome::Stopped;
    } catch (const std::exception& error) {
        report.outcome = RunOutcome::Failed;
        report.error = error.what();
    } catch (...) {
        report.outcome = RunOutcome::Failed;
        report.error = "the command failed with an unknown error";
    }
    // This runs for every outcome and before the count is taken, so steps that a pacing transport
    // held back are included.
    FinishOnThePins(report);
    report.portWrites = steps_.steps - stepsBefore;
    report.timingVerdict = TimingVerdict();
    report.traceOverflowed = recorder_.Overflowed();
    std::visit(
        [&](const auto& command) {
            // Summarize is optional and runs last, so a command can override the fields filled in
            // above.
            if constexpr (requires { command.Summarize(report, state_); }) {
                command.Summarize(report, state_);
            }
        },
        request);
    return report;
}

void Session::FinishOnThePins(RunReport& report) {
    try {
        bus_.Finish();
    } catch (const std::exception& error) {
        // An earlier failure keeps its own message.
        if (report.outcome != RunOutcome::Failed) {
            report.outcome = RunOutcome::Failed;
            report.error = error.what();
        }
    }
}

void Session::CaptureInput::CaptureBegins(PinLevels start, std::int64_t startNs, std::uint64_t sampleRateHz) {
    // The recording holds the capture alone, from the levels it began with.
    session_.recorder_.ClearFrom(start);
    session_.recordingIsCapture_ = true;
    // The capture's sample rate sets the step times that the module's timing checks assume.
    session_.module_.AssumeRunning(StepTimes::OfSamples(sampleRateHz));
    // The wiring starts from the capture's first levels at its start time.
    session_.wiring_.TakeLevels(start, startNs);
}

void Session::CaptureInput::CaptureEnds() {
    session_.GiveThePinsBackToTheBus();
}

void Session::GiveThePinsBackToTheBus() {
    // The wiring takes the bus's levels at the time of the bus's last step, so the module sees no
    // edge.
    wiring_.TakeLevels(bus_.Levels(), steps_.lastNs);
}

std::string Session::TimingVerdict() const {
    const ModuleSnapshot snapshot = module_.Snapshot();
    // An empty string when no timing limit was broken.
    return snapshot.timing.AnyViolation() ? snapshot.timing.Verdict() : std::string();
}

ReplayTrace Session::LastRecording() const {
    ReplayTrace trace = TraceOf(recorder_);
    trace.fromCapture = recordingIsCapture_;
    return trace;
}

void Session::Rewire(WiringFault fault) {
    RewireAndReplay(wiring_, module_, fault, LastRecording());
    // A rewire that replays a capture leaves the wiring at the capture's levels, so the bus's
    // levels are given back afterwards.
    if (recordingIsCapture_) {
        GiveThePinsBackToTheBus();
    }
}

}  // namespace lcd
