// SPDX-License-Identifier: GPL-3.0-or-later
#include "FaultGallery.h"

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <stdexcept>

#include "session/Session.h"

namespace lcd {
namespace {

using Pictures = std::vector<PageBuffer>;

// Commands run in turn on a module just switched on; the pictures are taken once they end, or after each
// step of the wiring check.
struct Candidate {
    // The name is the one quoted in the messages that WhatTellsApart returns.
    const char* name;
    std::vector<CommandRequest> commands;
};

// The order matters: WhatTellsApart names the first candidate that separates every fault, and an
// earlier candidate keeps a tied best split.
const std::array<Candidate, 3> Candidates{{
    {"Initialize LCD", {InitializeLCDCommand{}}},
    {"Draw Picture after Initialize LCD", {InitializeLCDCommand{}, DrawPictureCommand{}}},
    {"the wiring check", {WiringCheckCommand{.pause = {}}}},
}};

// Takes every wiring's picture after each wiring check step.
class StepPictures : public CommandEvents {
  public:
    explicit StepPictures(const std::function<void()>& take) : take_(take) {}
    void WiringCheckStepShown(std::size_t) override { take_(); }

  private:
    // Held by reference, so the function passed in must outlive this object; in RunCandidate it is
    // the caller's argument.
    const std::function<void()>& take_;
};

// A session on no port with no Delay: the commands' writes reach the virtual modules only.
void RunCandidate(const Candidate& candidate, PinListener& listener, const std::function<void()>& take) {
    Session session;
    session.SetDelayText("0");
    session.AttachListener(listener);
    StepPictures steps(take);
    for (const CommandRequest& command : candidate.commands) {
        // All of a candidate's commands run on one session, so Draw Picture works on what
        // Initialize LCD left. A failure here means the candidate cannot run at all, whatever the
        // wiring, so it throws std::logic_error.
        const RunReport report = session.Run(command, steps);
        if (report.outcome != RunOutcome::Done) {
            throw std::logic_error(std::string(candidate.name) +
                                   " failed on the virtual module: " + report.error);
        }
    }
    // For the wiring check, StepPictures already took a picture after each step; every other
    // candidate gets one picture at the end.
    if (!std::holds_alternative<WiringCheckCommand>(candidate.commands.back())) {
        take();
    }
    session.DetachListener(listener);
}

// [candidate][wiring]: what each wiring shows, picture by picture, for each candidate command.
using CandidatePictures = std::vector<std::vector<Pictures>>;

CandidatePictures RunCandidates() {
    CandidatePictures result;
    for (const Candidate& candidate : Candidates) {
        EveryWiring wirings;
        // There is one picture list per wiring, [0] for the correct wiring and [i + 1] for
        // AllFaults()[i], in the same order as EveryWiring::Images.
        std::vector<Pictures> pictures(AllFaults().size() + 1);
        RunCandidate(candidate, wirings, [&] {
            const std::vector<PageBuffer> images = wirings.Images();
            for (std::size_t i = 0; i < images.size(); ++i) {
                pictures[i].push_back(images[i]);
            }
        });
        result.push_back(std::move(pictures));
    }
    return result;
}

const CandidatePictures& CandidateResults() {
    // Every candidate runs once, on first use, and the results are kept for the rest of the run;
    // C++ initialises the static only once, even when several threads call this.
    static const CandidatePictures results = RunCandidates();
    return results;
}

std::size_t WiringIndex(WiringFault fault) {
    if (fault == CorrectWiring) {
        return 0;
    }
    const std::vector<WiringFault>& faults = AllFaults();
    // Offset by one because the correct wiring holds index 0.
    return static_cast<std::size_t>(std::find(faults.begin(), faults.end(), fault) - faults.begin()) + 1;
}

bool AllDark(const Pictures& pictures) {
    // Each picture is compared with a default-constructed PageBuffer.
    return std::all_of(pictures.begin(), pictures.end(),
                       [](const PageBuffer& p) { return p == PageBuffer{}; });
}

}  // namespace

std::string WhatTellsApart(const std::vector<WiringFault>& faults) {
    // With one wiring or none there is nothing to tell apart, so the result is the empty string.
    if (faults.size() < 2) {
        return "";
    }
    const CandidatePictures& results = CandidateResults();
    // Starting at 1 means a candidate is remembered only when it gives at least two distinct
    // picture sequences.
    std::size_t bestSplit = 1;
    const char* bestName = nullptr;
    bool everDark = true;
    for (std::size_t c = 0; c < Candidates.size(); ++c) {
        // Whole picture sequences are compared, so two wirings count as apart if they differ after
        // any single step of the wiring check.
        std::set<Pictures> distinct;
        for (const WiringFault fault : faults) {
            const Pictures& pictures = results[c][WiringIndex(fault)];
            distinct.insert(pictures);
            // This is read only when no candidate split anything, and every candidate has then run
            // over every fault, so it tells whether each picture of every candidate was dark.
            everDark = everDark && AllDark(pictures);
        }
        // For example, three faults giving three distinct sequences: this candidate tells them all
        // apart.
        if (distinct.size() == faults.size()) {
            return std::string(Candidates[c].name) + " tells these apart";
        }
        // The comparison is strict, so on a tie the earlier candidate stays the best.
        if (distinct.size() > bestSplit) {
            bestSplit = distinct.size();
            bestName = Candidates[c].name;
        }
    }
    if (bestName != nullptr) {
        return std::string(bestName) + " splits these into " + std::to_string(bestSplit) +
               " pictures; no command tells them all apart";
    }
    if (everDark) {
        return "no command tells these apart: with each of them the display stays dark whatever is sent";
    }
    return "no command tells these apart";
}

ReplayTrace InitializeLCDTrace() {
    struct Recording {
        std::vector<RecordedStep> steps;
        PinLevels start;
    };
    // The recording is made once and kept in static storage, so the span in each returned
    // ReplayTrace stays valid after the call.
    static const Recording recording = [] {
        Session session;
        session.SetDelayText("0");
        session.Run(InitializeLCDCommand{});
        const BusRecorder& recorder = session.Recorder();
        return Recording{recorder.Steps(), recorder.StartLevels()};
    }();
    return ReplayTrace{recording.steps, recording.start};
}

std::vector<GalleryEntry> BuildFaultGallery(const ReplayTrace& lastCommand) {
    std::vector<GalleryEntry> entries;
    for (FaultGroup& group : ReplayAllWirings(lastCommand)) {
        // This must run before group.faults is moved into the entry on the next line.
        std::string tellApart = WhatTellsApart(group.faults);
        entries.push_back(GalleryEntry{group.image, std::move(group.faults), std::move(tellApart)});
    }
    return entries;
}

}  // namespace lcd
