// SPDX-License-Identifier: GPL-3.0-or-later
#include "Run.h"

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

#include "Pictures.h"
#include "ProgressReport.h"
#include "ReplayReport.h"
#include "StandardInput.h"
#include "WiringReport.h"
#include "display/PortRegisters.h"
#include "display/StrToInt.h"
#include "drawing/BitmapToShow.h"
#include "drawing/PictureFiles.h"
#include "drawing/PictureFrames.h"
#include "drawing/TextEncoding.h"
#include "drawing/TextOutput.h"
#include "files/SaveTarget.h"
#include "files/VisibleText.h"
#include "session/PlaySummary.h"
#include "session/Session.h"

namespace lcd::cli {
namespace {

// A bmp file is read once, here, by Show BMP's own rule (the window's): refused as the window refuses it,
// warned about with the window's note, and what was read is what its command sends.
std::string ReadBitmaps(Plan& plan, std::ostream& errors) {
    try {
        for (PlannedCommand& command : plan.commands) {
            if (command.request.kind == CommandKind::ShowBMP) {
                auto bitmap =
                    std::make_shared<const BitmapToShow>(ReadBitmapToShow(command.request.file, QSize()));
                if (!bitmap->note.empty()) {
                    errors << "lcdctl: warning: " << VisibleText(command.request.file) << ": " << bitmap->note
                           << (bitmap->otherSizeOrDepth ? " lcdctl image fits it to the display." : "")
                           << "\n";
                }
                command.request.bitmap = std::move(bitmap);
            }
        }
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

// A picture to play is read once, here, and every frame of it decoded, so that a file that cannot be played
// is refused before anything is written; the play sends what was read.
std::string ReadPicturesToPlay(Plan& plan) {
    try {
        for (PlannedCommand& command : plan.commands) {
            if (command.request.kind == CommandKind::PlayAnimation) {
                command.request.animation = ReadPictureToPlay(command.request.file, command.request.picture);
            }
        }
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

// An image command's picture is decoded once, here, and what was decoded is what its command sends.
std::string DecodePictures(Plan& plan) {
    try {
        for (PlannedCommand& command : plan.commands) {
            if (command.request.kind == CommandKind::ShowPicture) {
                command.request.grayPicture = std::make_shared<const GrayPicture>(
                    LoadPicture(command.request.file, command.request.picture.geometry));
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
    if (lines.size() > DisplayTextLines) {
        errors << "lcdctl: warning: the display has 8 text lines; the lines after the eighth are ignored\n";
        lines.resize(DisplayTextLines);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const std::size_t drawn = DrawnPart(lines[i]).size(); drawn < lines[i].size()) {
            errors << "lcdctl: warning: line " << i + 1 << " is longer than the " << MaxTextLength
                   << " characters a line can hold; the rest of it is ignored\n";
            lines[i].resize(drawn);
        }
    }
}

// What the progress line says of a running command once it has begun: where the Test is, what a play has
// sent.
std::function<std::string()> ProgressOf(const Session& session, CommandKind kind) {
    if (kind == CommandKind::Test) {
        return [&session] {
            const TestProgress& progress = session.Progress();
            const int page = progress.page;
            return page < 0 ? std::string()
                            : "Test: page " + std::to_string(page + 1) + " of 8, step " +
                                  std::to_string(progress.step + 1) + " of 128";
        };
    }
    if (kind == CommandKind::PlayAnimation) {
        return [&session] {
            const PlayProgress& progress = session.PlayCounts();
            const std::uint64_t sent = progress.framesSent;
            const std::uint64_t dropped = progress.framesDropped;
            return sent + dropped == 0 ? std::string() : PlayProgressLine(sent, dropped);
        };
    }
    return {};
}

// Runs the commands in order; false, having said why, at the first that does not end.
bool RunCommands(const Plan& plan, Session& session, std::ostream& errors, bool showProgress,
                 std::ostream& output, bool& stopped) {
    class WiringCheckLines : public CommandEvents {
      public:
        explicit WiringCheckLines(std::ostream& out) : out_(out) {}
        void WiringCheckStepShown(std::size_t step) override { DescribeWiringCheckStep(out_, step); }

      private:
        std::ostream& out_;
    } events(output);

    for (const PlannedCommand& command : plan.commands) {
        const ProgressReport progress(ProgressOf(session, command.request.kind), errors, showProgress);
        const RunReport report = session.Run(command.request, events);
        if (report.play && (report.outcome != RunOutcome::Failed || report.play->framesSent > 0)) {
            output << PlaySummaryLine(*report.play) << "\n";
        }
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
            SavePictureFile(plan.imagePath, session.Module().Snapshot().VisiblePages());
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

// Replays the capture and prints what it found; the files are written unless the capture could not be
// read.
RunResult RunReplay(const Plan& plan, Session& session, std::ostream& errors, std::ostream& output) {
    const RunReport report = session.Run(plan.commands.front().request);
    RunResult result;
    if (report.outcome == RunOutcome::Failed) {
        errors << "lcdctl: " << VisibleText(report.error) << "\n";
        result.status = ExitFailed;
        return result;
    }
    if (report.outcome == RunOutcome::Stopped) {
        errors << "lcdctl: " << CommandName(report.command) << " stopped\n";
        result.stopped = true;
    } else {
        PrintCaptureSummary(output, *report.capture);
    }
    const bool saved = SaveOutputs(plan, session, errors);
    if (result.stopped || !saved) {
        result.status = ExitFailed;
    } else if (const std::string failure = plan.strict ? StrictFailure(*report.capture) : "";
               !failure.empty()) {
        errors << "lcdctl: " << failure << "\n";
        result.status = ExitStrictFailed;
    }
    return result;
}

// The message when an output file would overwrite the capture the replay reads; empty when none does.
std::string OverwritesTheCapture(const Plan& plan) {
    const std::string& capture = plan.commands.front().request.file;
    for (const auto& [option, path] :
         {std::pair{"--image", &plan.imagePath}, std::pair{"--trace", &plan.tracePath}}) {
        if (!path->empty() && SameFile(*path, capture)) {
            return std::string(option) + " names the capture itself, '" + VisibleText(*path) +
                   "'; it would be overwritten";
        }
    }
    return {};
}

}  // namespace

int PrepareRun(Plan& plan, int input, std::ostream& errors) {
    if (!plan.imagePath.empty() && !plan.tracePath.empty() && SameFile(plan.imagePath, plan.tracePath)) {
        errors << "lcdctl: --image and --trace name the same file, '" << plan.imagePath
               << "'; the trace would replace the picture\n";
        return ExitUsage;
    }
    if (const std::string problem = plan.IsReplay() ? OverwritesTheCapture(plan) : ""; !problem.empty()) {
        errors << "lcdctl: " << problem << "\n";
        return ExitUsage;
    }
    try {
        StrToInt(plan.delayText);
    } catch (const std::exception& error) {
        errors << "lcdctl: " << error.what() << "\n";
        return ExitFailed;
    }
    std::string problem = ReadBitmaps(plan, errors);
    if (problem.empty()) {
        problem = DecodePictures(plan);
    }
    if (problem.empty()) {
        problem = ReadPicturesToPlay(plan);
    }
    if (!problem.empty()) {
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

RunResult RunPlan(const Plan& plan, Session& session, std::ostream& errors, bool showProgress,
                  std::ostream& output) {
    if (!plan.virtualOnly && !plan.IsReplay()) {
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
    if (plan.IsReplay()) {
        return RunReplay(plan, session, errors, output);
    }
    RunResult result;
    const bool ran = RunCommands(plan, session, errors, showProgress, output, result.stopped);
    const bool saved = SaveOutputs(plan, session, errors);
    result.status = ran && saved ? ExitDone : ExitFailed;
    return result;
}

}  // namespace lcd::cli
