#include "Session.h"

#include <unistd.h>

#include <istream>
#include <ostream>

#include "ModuleImage.h"
#include "TestProgressReport.h"
#include "display/DelaySource.h"
#include "display/DisplayBus.h"
#include "display/PortAdvice.h"
#include "display/SaveFile.h"
#include "display/StopSignal.h"
#include "display/StrToInt.h"
#include "display/TDLPortIO.h"
#include "drawing/BitmapImport.h"
#include "drawing/RegularFile.h"
#include "module/BusRecorder.h"
#include "module/ModuleModel.h"

namespace lcd::cli {
namespace {

constexpr std::size_t MaxLines = DisplayPages;

// The Delay text and the bmp files, checked before the port opens so that a typing slip writes nothing.
std::string CheckBeforeWriting(const Plan& plan) {
    try {
        StrToInt(plan.delayText);
        for (const PlannedCommand& command : plan.commands) {
            if (command.kind == CommandKind::ShowBMP) {
                ::close(OpenRegularFileForReading(command.file));
            }
        }
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

std::vector<std::string> ReadLines(std::istream& input, std::ostream& errors) {
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(input, line)) {
        if (lines.size() == MaxLines) {
            errors << "lcdctl: warning: the display has 8 text lines; line 9 and on are ignored\n";
            break;
        }
        if (line.ends_with('\r')) {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> TextLines(const PlannedCommand& command, SessionStreams& streams) {
    if (command.linesFromInput) {
        return ReadLines(streams.input, streams.errors);
    }
    if (command.lines.size() > MaxLines) {
        streams.errors << "lcdctl: warning: the display has 8 text lines; line 9 and on are ignored\n";
        return {command.lines.begin(), command.lines.begin() + MaxLines};
    }
    return command.lines;
}

void Run(const PlannedCommand& command, DisplayBus& bus, BitmapImport& bitmap, const StopSignal& stop,
         SessionStreams& streams) {
    switch (command.kind) {
        case CommandKind::InitializeLCD:
            InitLCD(bus);
            break;
        case CommandKind::ClearDisplay:
            ClearDisplay(bus);
            break;
        case CommandKind::WriteText:
            WriteText(bus, TextLines(command, streams), command.smallFont);
            break;
        case CommandKind::DrawPicture:
            DrawPicture(bus);
            break;
        case CommandKind::ShowBMP:
            ShowBMPOnDisplay(bus, bitmap, command.file);
            break;
        case CommandKind::Test: {
            TestProgress progress;
            const TestProgressReport report(progress, streams.errors, streams.showTestProgress);
            RunTest(bus, stop, progress, std::chrono::milliseconds(command.pauseMs));
            break;
        }
    }
}

// Runs the commands in order; returns false, having said why, at the first that does not end.
bool RunCommands(const Plan& plan, DisplayBus& bus, const StopSignal& stop, SessionStreams& streams) {
    BitmapImport bitmap;
    for (const PlannedCommand& command : plan.commands) {
        const char* name = CommandName(command.kind);
        try {
            stop.ThrowIfRequested();
            Run(command, bus, bitmap, stop, streams);
        } catch (const CommandStopped&) {
            streams.errors << "lcdctl: " << name << " stopped\n";
            return false;
        } catch (const std::exception& error) {
            streams.errors << "lcdctl: " << name << " failed: " << error.what() << "\n";
            return false;
        }
    }
    return true;
}

// A listener attached for as long as it lives, so that no way out of the run leaves the port pointing at it.
class AttachedListener {
  public:
    AttachedListener(TDLPortIO& port, PortWriteListener& listener) : port_(port), listener_(listener) {
        port_.AttachListener(listener_);
    }
    ~AttachedListener() { port_.DetachListener(listener_); }
    AttachedListener(const AttachedListener&) = delete;
    AttachedListener& operator=(const AttachedListener&) = delete;

  private:
    TDLPortIO& port_;
    PortWriteListener& listener_;
};

bool SaveOutputs(const Plan& plan, const ModuleModel& module, const BusRecorder& recorder,
                 std::ostream& errors) {
    bool saved = true;
    try {
        if (!plan.imagePath.empty()) {
            SaveFileAtomically(plan.imagePath, EncodeImageFor(plan.imagePath, module.Snapshot()));
        }
    } catch (const std::exception& error) {
        errors << "lcdctl: " << error.what() << "\n";
        saved = false;
    }
    try {
        if (!plan.tracePath.empty()) {
            SaveFileAtomically(plan.tracePath, [&recorder](std::ostream& out) { recorder.WriteVcd(out); });
            if (recorder.Overflowed()) {
                errors << "lcdctl: warning: the trace holds only the first writes of the run: it reached its "
                          "memory limit\n";
            }
        }
    } catch (const std::exception& error) {
        errors << "lcdctl: " << error.what() << "\n";
        saved = false;
    }
    return saved;
}

}  // namespace

std::string OpenPlannedPort(TDLPortIO& port, const Plan& plan) {
    if (plan.virtualOnly) {
        return {};
    }
    port.OpenDriver(plan.port);
    if (port.ActiveHW()) {
        return {};
    }
    std::string text = "could not open the parallel port.";
    for (const std::string& reason : port.FailureReasons()) {
        text += " " + reason;
    }
    return text + " " + PortAdvice();
}

int RunSession(const Plan& plan, TDLPortIO& port, const StopSignal& stop, SessionStreams streams) {
    if (const std::string problem = CheckBeforeWriting(plan); !problem.empty()) {
        streams.errors << "lcdctl: " << problem << "\n";
        return ExitFailed;
    }
    if (const std::string problem = OpenPlannedPort(port, plan); !problem.empty()) {
        streams.errors << "lcdctl: " << problem << "\n";
        return ExitNoPort;
    }
    ModuleModel module;
    BusRecorder recorder;
    bool ran = false;
    {
        const AttachedListener toModule(port, module);
        const AttachedListener toRecorder(port, recorder);
        const FixedDelayText delay(plan.delayText);
        DisplayBus bus(port, delay, stop);
        ran = RunCommands(plan, bus, stop, streams);
    }
    const bool saved = SaveOutputs(plan, module, recorder, streams.errors);
    return ran && saved ? ExitDone : ExitFailed;
}

}  // namespace lcd::cli
