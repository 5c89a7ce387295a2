#include "FaultGallery.h"

#include <algorithm>
#include <array>
#include <functional>
#include <set>

#include "commands/Commands.h"
#include "commands/WiringCheck.h"
#include "display/DelaySource.h"
#include "display/DisplayBus.h"
#include "display/StopSignal.h"
#include "display/TDLPortIO.h"

namespace lcd {
namespace {

using Pictures = std::vector<PageBuffer>;

struct Candidate {
    const char* name;
    void (*run)(DisplayBus& bus, const std::function<void()>& shown);
};

constexpr std::array<Candidate, 3> Candidates{{
    {"Initialize LCD",
     [](DisplayBus& bus, const std::function<void()>& shown) {
         InitLCD(bus);
         shown();
     }},
    {"Draw Picture after Initialize LCD",
     [](DisplayBus& bus, const std::function<void()>& shown) {
         InitLCD(bus);
         DrawPicture(bus);
         shown();
     }},
    {"the wiring check",
     [](DisplayBus& bus, const std::function<void()>& shown) {
         RunWiringCheck(bus, [&](std::size_t) { shown(); });
     }},
}};

// [candidate][wiring]: what each wiring shows, picture by picture, for each candidate command.
using CandidatePictures = std::vector<std::vector<Pictures>>;

CandidatePictures RunCandidates() {
    CandidatePictures result;
    for (const Candidate& candidate : Candidates) {
        EveryWiring wirings;
        std::vector<Pictures> pictures(AllFaults().size() + 1);
        RunWithoutPort(wirings, [&](DisplayBus& bus) {
            candidate.run(bus, [&] {
                const std::vector<PageBuffer> images = wirings.Images();
                for (std::size_t i = 0; i < images.size(); ++i) {
                    pictures[i].push_back(images[i]);
                }
            });
        });
        result.push_back(std::move(pictures));
    }
    return result;
}

const CandidatePictures& CandidateResults() {
    static const CandidatePictures results = RunCandidates();
    return results;
}

std::size_t WiringIndex(WiringFault fault) {
    if (fault == CorrectWiring) {
        return 0;
    }
    const std::vector<WiringFault>& faults = AllFaults();
    return static_cast<std::size_t>(std::find(faults.begin(), faults.end(), fault) - faults.begin()) + 1;
}

bool AllDark(const Pictures& pictures) {
    return std::all_of(pictures.begin(), pictures.end(),
                       [](const PageBuffer& p) { return p == PageBuffer{}; });
}

}  // namespace

void RunWithoutPort(PortWriteListener& listener, const std::function<void(DisplayBus&)>& command) {
    TDLPortIO port;
    FixedDelayText delay("0");
    StopSignal stop;
    DisplayBus bus(port, delay, stop);
    port.AttachListener(listener);
    command(bus);
}

std::string WhatTellsApart(const std::vector<WiringFault>& faults) {
    if (faults.size() < 2) {
        return "";
    }
    const CandidatePictures& results = CandidateResults();
    std::size_t bestSplit = 1;
    const char* bestName = nullptr;
    bool everDark = true;
    for (std::size_t c = 0; c < Candidates.size(); ++c) {
        std::set<Pictures> distinct;
        for (const WiringFault fault : faults) {
            const Pictures& pictures = results[c][WiringIndex(fault)];
            distinct.insert(pictures);
            everDark = everDark && AllDark(pictures);
        }
        if (distinct.size() == faults.size()) {
            return std::string(Candidates[c].name) + " tells these apart";
        }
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
    static const BusRecorder recorder = [] {
        BusRecorder recording(1u << 16);
        RunWithoutPort(recording, [](DisplayBus& bus) { InitLCD(bus); });
        return recording;
    }();
    return TraceOf(recorder);
}

std::vector<GalleryEntry> BuildFaultGallery(const ReplayTrace& lastCommand) {
    std::vector<GalleryEntry> entries;
    for (FaultGroup& group : ReplayAllWirings(lastCommand)) {
        std::string tellApart = WhatTellsApart(group.faults);
        entries.push_back(GalleryEntry{group.image, std::move(group.faults), std::move(tellApart)});
    }
    return entries;
}

}  // namespace lcd
