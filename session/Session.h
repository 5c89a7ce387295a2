// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One run of commands on one display: the port, the virtual module behind its wiring, the bus recorder,
// the Delay and the display bus, put together once for the window, lcdctl and the fault gallery alike.
//
// Every write reaches the wiring layer (and through it the module), the recorder and the listeners
// attached, in that order: the port's writes, and the writes a capture's replay makes, which never reach
// the port. A replay's recording holds the capture alone, starting from the levels it began with; once it
// ends, the module is given back the levels the port holds, without an edge, and the next recording
// starts from them.
//
// Threads: Run is for one command thread at a time; RequestStop, AllowNextStep, WaitingForNextStep,
// Progress and Module().Snapshot() for any thread; everything else for the face's own thread while no
// command runs.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/Commands.h"
#include "commands/PlayFrames.h"
#include "commands/WiringCheck.h"
#include "display/DelaySource.h"
#include "display/DisplayBus.h"
#include "display/PerformanceCounter.h"
#include "display/PortSystemCalls.h"
#include "display/PortWay.h"
#include "display/StopSignal.h"
#include "display/TDLPortIO.h"
#include "drawing/BitmapImport.h"
#include "module/BusRecorder.h"
#include "module/FaultReplay.h"
#include "module/ModuleModel.h"
#include "module/WiringLayer.h"
#include "session/CommandEvents.h"
#include "session/CommandRequest.h"
#include "session/RunReport.h"
#include "session/WriteFanOut.h"

namespace lcd {

// Why no port opened, in the words both faces show: each way tried with its reason, then what can help.
struct PortFailure {
    std::vector<std::string> reasons;
    // The kernel knows several ports and none at 0x378: a person must say which one (each face says how).
    bool portMustBeNamed = false;
    std::string advice;
};

class Session {
  public:
    // calls: the kernel behind port access (tests hand in a fake); counter: what the bus waits on and
    // stamps writes with, and a play keeps its frames' times by; sleep: how a play waits between frames
    // (tests hand in one that moves their counter on). All must outlive the session. No port opens before
    // OpenPort.
    explicit Session(PortSystemCalls& calls = LinuxPortSystemCalls(),
                     const PerformanceCounter& counter = SystemCounter(),
                     const FrameSleep& sleep = ThreadSleep());
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    // --- the port ---
    // Opens the port the way allows, unless one is open; nothing when it opened.
    std::optional<PortFailure> OpenPort(const PortWay& way = PortWay());
    void ClosePort() { port_.CloseDriver(); }
    TDLPortIO& Port() { return port_; }
    const TDLPortIO& Port() const { return port_; }

    // --- a run ---
    // The Delay text every port write of the next commands waits for, as typed.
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
    void AllowNextStep() { nextStep_.Allow(); }
    bool WaitingForNextStep() const { return nextStep_.Waiting(); }
    // Where a running Test is.
    const TestProgress& Progress() const { return testProgress_; }
    // What a running play has done so far.
    const PlayProgress& PlayCounts() const { return playProgress_; }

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
    // Every write also goes to this listener for as long as it is attached (the fault gallery's modules
    // behind every wiring), a capture's replayed writes included.
    void AttachListener(PortWriteListener& listener) { writes_.Attach(listener); }
    void DetachListener(PortWriteListener& listener) { writes_.Detach(listener); }

  private:
    void RunCommand(const CommandRequest& request, CommandEvents& events, RunReport& report);
    void ReplayCaptureFile(const CommandRequest& request, RunReport& report);
    void GiveThePinsBackToThePort();

    ModuleModel module_;
    WiringLayer wiring_{module_};
    BusRecorder recorder_;
    WriteFanOut writes_;
    PortRegisterLevels portLevels_;
    bool recordingIsCapture_ = false;  // the recorder holds a capture's replay
    TDLPortIO port_;
    FixedDelayText delay_;
    StopSignal stop_;
    DisplayBus bus_;
    BitmapImport bitmap_;
    TestProgress testProgress_;
    NextStep nextStep_;
    FrameClock clock_;
    PlayProgress playProgress_;
};

}  // namespace lcd
