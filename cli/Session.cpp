/*
 * Checks a plan of display commands, then runs it on a parallel port. PrepareSession checks the
 * Delay text and each bmp file, then fills the text commands' lines from input, all before the
 * port opens. RunSession opens the port, or none for a virtual-only plan. It attaches a wiring
 * layer over one virtual module and one bus recorder to every port write, runs the commands in
 * order through one DisplayBus until one stops or fails, and then saves the image and the trace.
 */
#include "Session.h"

#include <istream>
#include <optional>
#include <ostream>

#include "ModuleImage.h"
#include "TestProgressReport.h"
#include "WiringReport.h"
#include "commands/WiringCheck.h"
#include "display/DelaySource.h"
#include "display/DisplayBus.h"
#include "display/PortAdvice.h"
#include "display/PortBackend.h"
#include "display/PortRegisters.h"
#include "display/StopSignal.h"
#include "display/StrToInt.h"
#include "display/TDLPortIO.h"
#include "drawing/BitmapImport.h"
#include "drawing/BitmapNote.h"
#include "files/SaveFile.h"
#include "module/BusRecorder.h"
#include "module/ModuleModel.h"
#include "module/WiringLayer.h"

namespace lcd::cli {
namespace {

// One text line per display page; the warnings below call that number 8.
constexpr std::size_t MaxLines = DisplayPages;

constexpr const char* NinthLineRead =
    "lcdctl: warning: the display has 8 text lines; the ninth line read is ignored\n";
constexpr const char* NinthLineGiven =
    "lcdctl: warning: the display has 8 text lines; the lines after the eighth are ignored\n";

// A bmp file must be a regular file with a bitmap's header, as the window's preview must load before Show
// BMP sends anything. One laid out otherwise is sent as the window sends it, with the window's note.
void CheckBitmap(const std::string& path, std::ostream& errors) {
    // The file is loaded whole and its header is read from the buffer; a missing header throws.
    BitmapImport bitmap;
    bitmap.LoadBMPFile(path);
    const std::optional<BitmapShape> shape = ReadBitmapShape(bitmap.BMPFileBuffer);
    if (!shape) {
        throw std::runtime_error("'" + path + "' is not a bitmap (BMP) file");
    }
    // A non-empty note is only a warning, so the file is still sent.
    if (const std::string note = BitmapLayoutNote(*shape, bitmap.LoadedByteCount); !note.empty()) {
        errors << "lcdctl: warning: " << path << ": " << note << "\n";
    }
}

// The Delay text and the bmp files, checked before the port opens so that a typing slip writes nothing.
std::string CheckBeforeWriting(const Plan& plan, std::ostream& errors) {
    try {
        // Called only for its throw: a Delay text that StrToInt rejects ends the check here,
        // before any bmp file is read.
        StrToInt(plan.delayText);
        for (const PlannedCommand& command : plan.commands) {
            if (command.kind == CommandKind::ShowBMP) {
                CheckBitmap(command.file, errors);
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
        // The ninth line is already taken from the stream when this is reached, so it is dropped
        // with the warning.
        if (lines.size() == MaxLines) {
            errors << NinthLineRead;  // the lines after it stay for a later text command
            break;
        }
        // Drops the carriage return of CRLF input.
        if (line.ends_with('\r')) {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

void Run(const PlannedCommand& command, DisplayBus& bus, BitmapImport& bitmap, const StopSignal& stop,
         std::ostream& errors, bool showTestProgress, std::ostream& output) {
    switch (command.kind) {
        case CommandKind::InitializeLCD:
            InitLCD(bus);
            break;
        case CommandKind::ClearDisplay:
            ClearDisplay(bus);
            break;
        case CommandKind::WriteText:
            WriteText(bus, command.lines, command.smallFont);
            break;
        case CommandKind::DrawPicture:
            DrawPicture(bus);
            break;
        case CommandKind::ShowBMP:
            ShowBMPOnDisplay(bus, bitmap, command.file);
            break;
        case CommandKind::Test: {
            // The report lives only while RunTest runs; its destructor ends its thread even when
            // RunTest throws.
            TestProgress progress;
            const TestProgressReport report(progress, errors, showTestProgress);
            RunTest(bus, stop, progress, std::chrono::milliseconds(command.pauseMs));
            break;
        }
        case CommandKind::WiringCheck:
            // Called at each step of the check: the step's description goes to output, then a
            // pause through the StopSignal only when pauseMs is positive.
            RunWiringCheck(bus, [&](std::size_t step) {
                DescribeWiringCheckStep(output, step);
                if (command.pauseMs > 0) {
                    stop.Pause(std::chrono::milliseconds(command.pauseMs));
                }
            });
            break;
    }
}

// Runs the commands in order; returns false, having said why, at the first that does not end.
bool RunCommands(const Plan& plan, DisplayBus& bus, const StopSignal& stop, std::ostream& errors,
                 bool showTestProgress, std::ostream& output) {
    BitmapImport bitmap;
    for (const PlannedCommand& command : plan.commands) {
        const char* name = CommandName(command.kind);
        try {
            // A stop asked for between two commands ends the run before the next one touches the
            // bus, reported under its name.
            stop.ThrowIfRequested();
            Run(command, bus, bitmap, stop, errors, showTestProgress, output);
        } catch (const CommandStopped&) {
            errors << "lcdctl: " << name << " stopped\n";
            return false;
        } catch (const std::exception& error) {
            errors << "lcdctl: " << name << " failed: " << error.what() << "\n";
            return false;
        }
    }
    return true;
}

// A listener attached for as long as it lives, so that no way out of the run leaves the port pointing at it.
class AttachedListener {
  public:
    // Attaches at once and detaches in the destructor, so leaving the run's scope by a throw still
    // detaches it.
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

// Each output has its own try, so a failed image still lets the trace be written; false when
// either failed.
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
    // With reasons A. and B. the text reads: could not open the parallel port. A. B. then the
    // advice.
    std::string text = "could not open the parallel port.";
    for (const std::string& reason : port.FailureReasons()) {
        text += " " + reason;
    }
    // The --port hint is added only when the known parports could be listed and
    // ParportChoiceNeeded says one must be named.
    if (const auto ports = port.KnownParports(); ports && ParportChoiceNeeded(*ports)) {
        text += " Name it with --port parport:/dev/parportN.";
    }
    return text + " " + PortAdvice();
}

int PrepareSession(Plan& plan, std::istream& input, std::ostream& errors) {
    if (const std::string problem = CheckBeforeWriting(plan, errors); !problem.empty()) {
        errors << "lcdctl: " << problem << "\n";
        return ExitFailed;
    }
    for (PlannedCommand& command : plan.commands) {
        if (command.linesFromInput) {
            command.lines = ReadLines(input, errors);
        } else if (command.lines.size() > MaxLines) {
            errors << NinthLineGiven;
            command.lines.resize(MaxLines);
        }
    }
    return ExitDone;
}

int RunSession(const Plan& plan, TDLPortIO& port, const StopSignal& stop, std::ostream& errors,
               bool showTestProgress, std::ostream& output) {
    if (const std::string problem = OpenPlannedPort(port, plan); !problem.empty()) {
        errors << "lcdctl: " << problem << "\n";
        return ExitNoPort;
    }
    // A port found elsewhere than the usual address is named, so a script's log says which one was driven.
    if (port.ActiveHW() && plan.port.kind == PortWay::Kind::Auto &&
        port.OpenedThrough().find(" at " + HexAddress(DataRegister) + " ") == std::string::npos) {
        errors << "lcdctl: using the " << port.OpenedThrough() << "\n";
    }
    // The module, the wiring layer and the recorder outlive the block below, so they can be saved
    // once the listeners are gone.
    ModuleModel module;
    WiringLayer wiring(module, plan.wiringFault);
    BusRecorder recorder;
    bool ran = false;
    {
        // Leaving this block ends the bus and detaches both listeners before the outputs are
        // saved.
        const AttachedListener toModule(port, wiring);
        const AttachedListener toRecorder(port, recorder);
        const FixedDelayText delay(plan.delayText);
        DisplayBus bus(port, delay, stop);
        ran = RunCommands(plan, bus, stop, errors, showTestProgress, output);
    }
    // Saved even when a command stopped or failed, so the files show what reached the module.
    const bool saved = SaveOutputs(plan, module, recorder, errors);
    return ran && saved ? ExitDone : ExitFailed;
}

}  // namespace lcd::cli
