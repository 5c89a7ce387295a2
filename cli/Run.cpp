#include "Run.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <ostream>

#include "ModuleImage.h"
#include "StandardInput.h"
#include "TestProgressReport.h"
#include "WiringReport.h"
#include "display/PortRegisters.h"
#include "display/StrToInt.h"
#include "drawing/BitmapImport.h"
#include "drawing/BitmapNote.h"
#include "drawing/TextOutput.h"
#include "files/SaveFile.h"
#include "files/SaveTarget.h"
#include "session/Session.h"

namespace lcd::cli {
namespace {

constexpr std::size_t MaxLines = DisplayPages;

// A bmp file must be a regular file with a bitmap's header, as the window's preview must load before Show
// BMP sends anything. One laid out otherwise is sent as the window sends it, with the window's note.
void CheckBitmap(const std::string& path, std::ostream& errors) {
    BitmapImport bitmap;
    bitmap.LoadBMPFile(path);
    const std::optional<BitmapShape> shape = ReadBitmapShape(bitmap.BMPFileBuffer);
    if (!shape) {
        throw std::runtime_error("'" + path + "' is not a bitmap (BMP) file");
    }
    if (const std::string note = BitmapLayoutNote(*shape, bitmap.LoadedByteCount); !note.empty()) {
        errors << "lcdctl: warning: " << path << ": " << note << "\n";
    }
}

// The Delay text and the bmp files, checked before the port opens so that a typing slip writes nothing.
std::string CheckBeforeWriting(const Plan& plan, std::ostream& errors) {
    try {
        StrToInt(plan.delayText);
        for (const PlannedCommand& command : plan.commands) {
            if (command.request.kind == CommandKind::ShowBMP) {
                CheckBitmap(command.request.file, errors);
            }
        }
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

// Where a save to the path would write: its links followed, and the folders on the way resolved.
std::filesystem::path WrittenPath(const std::string& path) {
    std::error_code ignored;
    try {
        return std::filesystem::weakly_canonical(ResolveSaveTarget(path).resolved, ignored);
    } catch (const std::exception&) {
        return std::filesystem::weakly_canonical(path, ignored);  // the save itself will say what is wrong
    }
}

// Whether two paths name one file: the same file (hard links included), or the same place once links and
// the folders on the way are resolved.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0) {
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    return WrittenPath(a) == WrittenPath(b);
}

// Lines given as arguments are held to what the display shows, as lines read are.
void KeepWhatTheDisplayShows(std::vector<std::string>& lines, std::ostream& errors) {
    if (lines.size() > MaxLines) {
        errors << "lcdctl: warning: the display has 8 text lines; the lines after the eighth are ignored\n";
        lines.resize(MaxLines);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::size_t characters = 0;
        for (std::size_t at = 0; at < lines[i].size(); ++at) {
            if ((static_cast<unsigned char>(lines[i][at]) & 0xC0) != 0x80 && ++characters > MaxTextLength) {
                errors << "lcdctl: warning: line " << i + 1 << " is longer than the " << MaxTextLength
                       << " characters a line can hold; the rest of it is ignored\n";
                lines[i].resize(at);
                break;
            }
        }
    }
}

// Runs the commands in order; false, having said why, at the first that does not end.
bool RunCommands(const Plan& plan, Session& session, std::ostream& errors, bool showTestProgress,
                 std::ostream& output, bool& stopped) {
    class WiringCheckLines : public CommandEvents {
      public:
        explicit WiringCheckLines(std::ostream& out) : out_(out) {}
        void WiringCheckStepShown(std::size_t step) override { DescribeWiringCheckStep(out_, step); }

      private:
        std::ostream& out_;
    } events(output);

    for (const PlannedCommand& command : plan.commands) {
        const TestProgressReport progress(session.Progress(), errors,
                                          showTestProgress && command.request.kind == CommandKind::Test);
        const RunReport report = session.Run(command.request, events);
        const char* name = CommandName(report.command);
        switch (report.outcome) {
            case RunOutcome::Done:
                break;
            case RunOutcome::Stopped:
                errors << "lcdctl: " << name << " stopped\n";
                stopped = true;
                return false;
            case RunOutcome::Failed:
                errors << "lcdctl: " << name << " failed: " << report.error << "\n";
                return false;
        }
    }
    return true;
}

bool SaveOutputs(const Plan& plan, const Session& session, std::ostream& errors) {
    bool saved = true;
    try {
        if (!plan.imagePath.empty()) {
            SaveFileAtomically(plan.imagePath, EncodeImageFor(plan.imagePath, session.Module().Snapshot()));
        }
    } catch (const std::exception& error) {
        errors << "lcdctl: " << error.what() << "\n";
        saved = false;
    }
    try {
        if (!plan.tracePath.empty()) {
            session.Recorder().SaveVcd(plan.tracePath);
            if (session.Recorder().Overflowed()) {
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

int PrepareRun(Plan& plan, int input, std::ostream& errors) {
    if (!plan.imagePath.empty() && !plan.tracePath.empty() && SameFile(plan.imagePath, plan.tracePath)) {
        errors << "lcdctl: --image and --trace name the same file, '" << plan.imagePath
               << "'; the trace would replace the picture\n";
        return ExitUsage;
    }
    if (const std::string problem = CheckBeforeWriting(plan, errors); !problem.empty()) {
        errors << "lcdctl: " << problem << "\n";
        return ExitFailed;
    }
    LineReader inputLines(input);
    for (PlannedCommand& command : plan.commands) {
        if (command.linesFromInput) {
            try {
                command.request.lines = inputLines.ReadLines(errors);
            } catch (const std::exception& error) {
                errors << "lcdctl: " << error.what() << "\n";
                return ExitFailed;
            }
        } else {
            KeepWhatTheDisplayShows(command.request.lines, errors);
        }
    }
    return ExitDone;
}

std::string PortFailureLine(const PortFailure& failure) {
    std::string text = "could not open the parallel port.";
    for (const std::string& reason : failure.reasons) {
        text += " " + reason;
    }
    if (failure.portMustBeNamed) {
        text += " Name it with --port parport:/dev/parportN.";
    }
    return text + " " + failure.advice;
}

RunResult RunPlan(const Plan& plan, Session& session, std::ostream& errors, bool showTestProgress,
                  std::ostream& output) {
    if (!plan.virtualOnly) {
        if (const std::optional<PortFailure> failure = session.OpenPort(plan.port)) {
            errors << "lcdctl: " << PortFailureLine(*failure) << "\n";
            return RunResult{ExitNoPort, false};
        }
        // A port found elsewhere than the usual address is named, so a script's log says which one was
        // driven.
        if (plan.port.kind == PortWay::Kind::Auto && session.Port().BaseAddress() != long{DataRegister}) {
            errors << "lcdctl: using the " << session.Port().OpenedThrough() << "\n";
        }
    }
    if (plan.wiringFault != CorrectWiring) {
        session.Rewire(plan.wiringFault);
    }
    session.SetDelayText(plan.delayText);
    RunResult result;
    const bool ran = RunCommands(plan, session, errors, showTestProgress, output, result.stopped);
    const bool saved = SaveOutputs(plan, session, errors);
    result.status = ran && saved ? ExitDone : ExitFailed;
    return result;
}

}  // namespace lcd::cli
