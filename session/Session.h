// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One run of commands on one display: the transport, the virtual module behind its wiring, the bus
// recorder, the Delay and the display bus, put together once for the window, lcdctl and the fault gallery
// alike.
//
// Every step of the bus reaches the transport, then the wiring layer (and through it the module), the
// recorder and the listeners attached, in that order. A capture's replay is a second source of the same
// steps, which never reach the transport: its recording holds the capture alone, starting from the levels
// it began with; once it ends, the module is given back the levels the bus drives, without an edge, and
// the next recording starts from them.
//
// Threads: Run is for one command thread at a time; RequestStop, AllowNextStep, WaitingForNextStep,
// State and Module().Snapshot() for any thread; everything else for the face's own thread while no
// command runs.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bus/DelaySource.h"
#include "bus/DisplayBus.h"
#include "bus/PerformanceCounter.h"
#include "bus/PinFanOut.h"
#include "bus/StopSignal.h"
#include "capture/CaptureReplay.h"
#include "module/BusRecorder.h"
#include "module/FaultReplay.h"
#include "module/ModuleModel.h"
#include "module/WiringLayer.h"
#include "port/PortSystemCalls.h"
#include "port/TDLPortIO.h"
#include "session/CommandEvents.h"
#include "session/CommandRequest.h"
#include "session/CommandState.h"
#include "session/RunReport.h"
#include "session/StepCounter.h"

namespace lcd {

// Why no port opened, in the words both faces show: each way tried with its reason, which says what
// helps it.
struct PortFailure {
    std::vector<std::string> reasons;
    // A port text a person would fill in, when only a person can say which device the display hangs on
    // ("parport:/dev/parportN"; each face says how); empty otherwise.
    std::string portToName;
};

class Session {
  public:
    // calls: the system behind the transports (tests hand in a fake); counter: what the bus waits on and
    // stamps steps with, and a play keeps its frames' times by; sleep: how a play waits between frames
    // (tests hand in one that moves their counter on). All must outlive the session. No transport opens
    // before OpenPort.
    explicit Session(PortSystemCalls& calls = LinuxPortSystemCalls(),
                     const PerformanceCounter& counter = SystemCounter(),
                     const FrameSleep& sleep = ThreadSleep());
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    // --- the port ---
    // Opens the transport the request names (auto: the first of the table's that opens), unless one is open;
    // nothing when it opened, or when the request opens nothing ("none").
    std::optional<PortFailure> OpenPort(const PortRequest& wanted = PortRequest());
    void ClosePort() { port_.CloseDriver(); }
    TDLPortIO& Port() { return port_; }
    const TDLPortIO& Port() const { return port_; }

    // --- a run ---
    // The Delay text every step of the next commands waits for, as typed.
    void SetDelayText(std::string text) { delay_.SetText(std::move(text)); }
    // Starts a new recording: the bus recorder and the timing results then cover the commands from here on.
    void NewRecording();
    // Runs one command to its end, a stop or a failure, on the calling thread; never throws for a command's
    // failure, which the report carries. A command after a capture's replay starts a new recording first.
    RunReport Run(const CommandRequest& request, CommandEvents& events);
    RunReport Run(const CommandRequest& request);
    void RequestStop() { stop_.RequestStop(); }
    const StopSignal& Stop() const { return stop_; }
    StopSignal& Stop() { return stop_; }
    // The wiring check's "Next" when its pictures wait for one.
    void AllowNextStep() { state_.nextStep.Allow(); }
    bool WaitingForNextStep() const { return state_.nextStep.Waiting(); }
    // Where a running command is: a Test's page and step, a play's frames.
    const CommandState& State() const { return state_; }

    // --- what a run produced ---
    const ModuleModel& Module() const { return module_; }
    const BusRecorder& Recorder() const { return recorder_; }
    // What the recorder holds, marked as a capture's when a replay made it, to replay through other
    // wirings.
    ReplayTrace LastRecording() const;
    const WiringLayer& Wiring() const { return wiring_; }
    // The timing limits broken since the recording began, as the status line and lcdctl tell them.
    std::string TimingVerdict() const;
    // The module switched off and on again.
    void PowerCycleModule() { module_.PowerCycle(); }
    // Wires the virtual module with the fault (CorrectWiring for none) and shows the last recording on it.
    void Rewire(WiringFault fault);
    // Every step also goes to this listener for as long as it is attached (the fault gallery's modules
    // behind every wiring), a capture's replayed steps included.
    void AttachListener(PinListener& listener) { followers_.Attach(listener); }
    void DetachListener(PinListener& listener) { followers_.Detach(listener); }

  private:
    // A capture's replay, fed to the module's side of the session.
    class CaptureInput : public CaptureTarget {
      public:
        explicit CaptureInput(Session& session) : session_(session) {}
        void PinsSet(PinLevels levels, LineGroup set, std::int64_t timestampNs) override {
            session_.followers_.PinsSet(levels, set, timestampNs);
        }
        void CaptureBegins(PinLevels start, std::int64_t startNs, std::uint64_t sampleRateHz) override;
        void CaptureEnds() override;

      private:
        Session& session_;
    };

    // What answers the bus's reads: the open transport, or the virtual module through its wiring when
    // none is open.
    class ModuleReader : public PinReader {
      public:
        explicit ModuleReader(Session& session) : session_(session) {}
        std::string CannotRead() const override;
        std::vector<std::uint8_t> ReadPins(PinLevels levels, std::uint32_t count) override;

      private:
        Session& session_;
    };

    void GiveThePinsBackToTheBus();
    // Waits for the pins to take every step the command made (a transport that paces itself may hold some
    // back); a failure there fails a command that had not failed already.
    void FinishOnThePins(RunReport& report);

    ModuleModel module_;
    WiringLayer wiring_{module_};
    BusRecorder recorder_;
    // What follows the pins, whoever drives them: the wiring layer, the recorder, attached listeners.
    PinFanOut followers_;
    // What the bus drives: the transport, then the followers.
    PinFanOut driven_;
    StepCounter steps_;
    CaptureInput captureInput_{*this};
    bool recordingIsCapture_ = false;  // the recorder holds a capture's replay
    TDLPortIO port_;
    ModuleReader reader_{*this};
    FixedDelayText delay_;
    StopSignal stop_;
    DisplayBus bus_;
    CommandState state_;
};

}  // namespace lcd
