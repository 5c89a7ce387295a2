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
#include "bus/StrToInt.h"
#include "files/SaveTarget.h"
#include "files/VisibleText.h"
#include "picture/PictureFiles.h"
#include "port/BridgeTransport.h"
#include "session/PlaySummary.h"
#include "session/Session.h"

namespace lcd::cli {
namespace {

// What lcdctl offers the commands that read ahead: its standard input, its standard error, and a
// QGuiApplication made when a picture needs one.
class CommandLinePreparation : public Preparation {
  public:
    // The LineReader reads from the input descriptor it is given; Warn and InputLines report on
    // `errors`.
    CommandLinePreparation(int input, std::ostream& errors) : lines_(input), errors_(errors) {}

    std::vector<std::string> InputLines() override { return lines_.ReadLines(errors_); }
    void Warn(const std::string& text) override { errors_ << "lcdctl: warning: " << text << "\n"; }
    // Goes through LoadPicture, which makes a QGuiApplication only when a picture needs one.
    GrayPicture DecodePicture(const std::string& path, const PictureGeometry& geometry) override {
        return LoadPicture(path, geometry);
    }
    std::shared_ptr<const PictureFileBytes> ReadPictureToPlay(const std::string& path,
                                                              const PictureOptions& options) override {
        // The cli:: qualification calls the free function; unqualified, the call would resolve to
        // this member and recurse.
        return cli::ReadPictureToPlay(path, options);
    }

  private:
    LineReader lines_;
    std::ostream& errors_;
};

// Where a save to the path would write: its links followed, and the folders on the way resolved.
std::filesystem::path WrittenPath(const std::string& path) {
    // The error_code overload keeps weakly_canonical from throwing. If ResolveSaveTarget throws,
    // the plain path is resolved instead.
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
    // When both files exist, the same device and inode mean one file, hard links included. When
    // either is missing, for example an output not yet written, the resolved paths are compared
    // instead.
    if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0) {
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    return WrittenPath(a) == WrittenPath(b);
}

// Runs the commands in order; false, having said why, at the first that does not end. faulty: a module
// check found the module not whole.
bool RunCommands(const Plan& plan, Session& session, std::ostream& errors, bool showProgress,
                 std::ostream& output, bool& stopped, bool& faulty) {
    // Prints each wiring check step to `output` as the session reports it.
    class WiringCheckLines : public CommandEvents {
      public:
        explicit WiringCheckLines(std::ostream& out) : out_(out) {}
        void WiringCheckStepShown(std::size_t step) override { DescribeWiringCheckStep(out_, step); }

      private:
        std::ostream& out_;
    } events(output);

    for (const CommandRequest& command : plan.commands) {
        // Lives for one command. Its thread calls the lambda, which reads session.State() while
        // Run works, and it is destroyed at the end of each pass, which ends its line.
        const ProgressReport progress([&] { return Progress(command, session.State()); }, errors,
                                      showProgress);
        const RunReport report = session.Run(command, events);
        // A failed play still gets its summary once it has sent a frame.
        if (report.play && (report.outcome != RunOutcome::Failed || report.play->framesSent > 0)) {
            output << PlaySummaryLine(*report.play) << "\n";
        }
        if (report.verdict) {
            for (const std::string& finding : report.verdict->findings) {
                output << "verify: " << finding << "\n";
            }
            // Once any check finds the module not whole, faulty stays true for the rest of the
            // run.
            faulty = faulty || !report.verdict->whole;
        }
        switch (report.outcome) {
            case RunOutcome::Done:
                break;
            case RunOutcome::Stopped:
                errors << "lcdctl: " << report.command << " stopped\n";
                stopped = true;
                // Only a stop sets `stopped`; both a stop and a failure end the run at this
                // command.
                return false;
            case RunOutcome::Failed:
                errors << "lcdctl: " << report.command << " failed: " << report.error << "\n";
                return false;
        }
    }
    return true;
}

bool SaveOutputs(const Plan& plan, const Session& session, std::ostream& errors) {
    bool saved = true;
    // Each output has its own try block, so a failed image does not keep the trace from being
    // saved; either failure makes the result false.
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
            // Checked after the save, so the trace is still written and the warning only qualifies
            // it.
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
    // A replay plan runs only its first command.
    const RunReport report = session.Run(plan.commands.front());
    RunResult result;
    // A capture that could not be read writes no files.
    if (report.outcome == RunOutcome::Failed) {
        errors << "lcdctl: " << VisibleText(report.error) << "\n";
        result.status = ExitFailed;
        return result;
    }
    if (report.outcome == RunOutcome::Stopped) {
        errors << "lcdctl: " << report.command << " stopped\n";
        result.stopped = true;
    } else {
        PrintCaptureSummary(output, *report.capture);
    }
    // A stopped replay still saves its outputs but exits failed.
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
    // Called only for a replay plan, whose first command holds a ReplayCommand; std::get throws
    // for any other alternative.
    const std::string& capture = std::get<ReplayCommand>(plan.commands.front()).file;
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
    // These checks run before any port is opened or command prepared, and a clash is a usage
    // error.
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
        // Parses the delay only to validate it early; the value is discarded here and passed on
        // later by RunPlan.
        StrToInt(plan.delayText);
    } catch (const std::exception& error) {
        errors << "lcdctl: " << error.what() << "\n";
        return ExitFailed;
    }
    CommandLinePreparation preparation(input, errors);
    for (CommandRequest& command : plan.commands) {
        try {
            // Commands are prepared in order, and the first that throws stops the run before any
            // command executes.
            Prepare(command, preparation);
        } catch (const std::exception& error) {
            errors << "lcdctl: " << error.what() << "\n";
            return ExitFailed;
        }
    }
    return ExitDone;
}

std::string PortFailureLine(const PortFailure& failure, const PortRequest& wanted) {
    // The wording depends on whether the wanted row is BridgeRow, compared by address.
    std::string text =
        wanted.row == &BridgeRow ? "could not open the Arduino bridge." : "could not open the parallel port.";
    for (const std::string& reason : failure.reasons) {
        text += " " + reason;
    }
    if (!failure.portToName.empty()) {
        text += " Name it with --port " + failure.portToName + ".";
    }
    return text + " Without a port, --port none drives the virtual module alone.";
}

RunResult RunPlan(const Plan& plan, Session& session, std::ostream& errors, bool showProgress,
                  std::ostream& output) {
    // A replay drives the virtual module alone, whatever port was named.
    if (const std::optional<PortFailure> failure =
            plan.IsReplay() ? std::nullopt : session.OpenPort(plan.port)) {
        // The line reads, for example, 'could not open the parallel port. <reasons> Name it with
        // --port X. Without a port, ...'.
        errors << "lcdctl: " << PortFailureLine(*failure, plan.port) << "\n";
        return RunResult{ExitNoPort, false};
    }
    // A port found elsewhere than where one would look first is named, so a script's log says which one
    // was driven.
    if (const Transport* opened = session.Port().Opened();
        plan.port.Automatic() && opened && !opened->Expected()) {
        errors << "lcdctl: using the " << opened->Description() << "\n";
    }
    // Rewired only when a fault is asked for, so a normal run keeps the session's wiring as it is.
    if (plan.wiringFault != CorrectWiring) {
        session.Rewire(plan.wiringFault);
    }
    // Set before any command runs.
    session.SetDelayText(plan.delayText);
    if (plan.IsReplay()) {
        return RunReplay(plan, session, errors, output);
    }
    RunResult result;
    bool faulty = false;
    const bool ran = RunCommands(plan, session, errors, showProgress, output, result.stopped, faulty);
    const bool saved = SaveOutputs(plan, session, errors);
    // Precedence: a failed run or save gives ExitFailed, then a faulty module gives
    // ExitModuleFaulty, otherwise ExitDone.
    result.status = !ran || !saved ? ExitFailed : faulty ? ExitModuleFaulty : ExitDone;
    // Warns only when everything ran and saved and an image was asked for, since an image of a
    // switched-off display shows nothing.
    if (ran && saved && !plan.imagePath.empty() && session.Module().Snapshot().DisplayOff()) {
        errors << "lcdctl: warning: the display is off: `init` switches it on ("
               << VisibleText(plan.imagePath) << " shows nothing)\n";
    }
    if (const std::string verdict = session.TimingVerdict(); !verdict.empty()) {
        errors << "lcdctl: " << (plan.strict ? "--strict: " : "warning: ") << verdict << "\n";
        // With --strict, a timing verdict turns ExitDone into ExitStrictFailed but keeps any
        // earlier failing status; without --strict it is only a warning.
        result.status = result.status == ExitDone && plan.strict ? ExitStrictFailed : result.status;
    }
    return result;
}

}  // namespace lcd::cli
