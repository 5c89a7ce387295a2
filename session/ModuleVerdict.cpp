// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleVerdict.h"

#include <array>
#include <cstdint>

#include "bus/DelaySource.h"
#include "bus/DisplayBus.h"
#include "bus/PinReader.h"
#include "bus/StepPacer.h"
#include "bus/StopSignal.h"
#include "module/ModuleModel.h"
#include "module/WiringLayer.h"

namespace lcd {
namespace {

// A virtual module behind one wiring, played the check with no waiting: every step the same time after the
// one before, which keeps a controller busy from its first write on (0) or never (a second).
class VirtualCheck : public StepPacer, public PinReader {
  public:
    // The wiring layer wraps the module with the fault under test. The module powers up with its
    // RAM filled with `fill` and its display on or off. The bus paces its steps through this
    // object and reads through it, so the check's timing and read-backs come from the virtual
    // module.
    VirtualCheck(WiringFault fault, std::uint8_t fill, bool displayOn, std::int64_t stepNs)
        : wiring_(module_, fault), stepNs_(stepNs) {
        module_.PowerUpAs(fill, displayOn);
        bus_.PaceWith(this);
        bus_.ReadWith(this);
    }

    std::vector<CheckRead> Run() { return RunModuleCheck(bus_); }

    bool PacesSteps() const override { return true; }
    // Ignores the step and its role: every step comes stepNs_ after the one before.
    std::int64_t StepAfterNs(std::int32_t, StepRole) override { return stepNs_; }
    void Drain() override {}
    std::string CannotRead() const override { return {}; }
    // Reads pass through the wiring layer, so a faulty wiring changes what the virtual module
    // appears to answer.
    std::vector<std::uint8_t> ReadPins(PinLevels levels, std::uint32_t count) override {
        return wiring_.Answers(levels, count);
    }

  private:
    ModuleModel module_;
    WiringLayer wiring_;
    FixedDelayText delay_{"0"};
    StopSignal stop_;
    // Members are built in declaration order, so module_, wiring_, delay_ and stop_ already exist
    // when bus_ is built from them; moving bus_ above them would hand it unbuilt members.
    DisplayBus bus_{wiring_, delay_, stop_};
    std::int64_t stepNs_;
};

// Plays the check twice through the same wiring from opposite starting states. The first play has
// RAM 0x00, the display on and one-second steps; the second has RAM 0xFF, the display off and no
// wait. Any bit that differs between the two plays depends on the unknown start and is not
// counted. If the play lengths differ from the reads, there is no match.
bool Gives(WiringFault fault, const std::vector<CheckRead>& reads) {
    const std::vector<CheckRead> known = VirtualCheck(fault, 0x00, true, 1'000'000'000).Run();
    const std::vector<CheckRead> other = VirtualCheck(fault, 0xFF, false, 0).Run();
    if (known.size() != reads.size() || other.size() != reads.size()) {
        return false;
    }
    for (std::size_t i = 0; i < reads.size(); ++i) {
        // Example: counts 0xFF, known byte 0x12, other byte 0x13. They differ in 0x01, so the mask
        // is 0xFE. A read byte of 0x13 then agrees with 0x12 on every counted bit and passes.
        const auto counts = static_cast<std::uint8_t>(reads[i].counts & ~(known[i].byte ^ other[i].byte));
        if (((reads[i].byte ^ known[i].byte) & counts) != 0) {
            return false;
        }
    }
    return true;
}

class Wires {
  public:
    // Keeps a reference, so `wiredTo` must outlive this object; JudgeModuleCheck builds it from
    // its own parameter.
    explicit Wires(const PinWiredTo& wiredTo) : wiredTo_(wiredTo) {}
    // "DB3 (Arduino pin 11)", or "DB3" with no board to name.
    std::string operator()(std::string_view pin) const {
        // An empty std::function means there is no board, so only the module pin's name is given.
        const std::string board = wiredTo_ ? wiredTo_(pin) : std::string();
        return std::string(pin) + (board.empty() ? "" : " (" + board + ")");
    }
    std::string DataLine(std::size_t line) const { return (*this)("DB" + std::to_string(line)); }

  private:
    const PinWiredTo& wiredTo_;
};

// One sentence for each fault kind. Example: {DataSwapped, 2, 5} gives "DB2 and DB5 are swapped:
// check the wires to DB2 … and DB5 …". None falls through to the sentence after the switch.
std::string Finding(WiringFault fault, const Wires& wire) {
    const std::string line = "DB" + std::to_string(fault.line);
    switch (fault.kind) {
        case FaultKind::DataLow:
            return line + " reads 0 wherever 1 was written: check the wire to " + wire.DataLine(fault.line) +
                   " (open, or shorted to ground)";
        case FaultKind::DataHigh:
            return line + " reads 1 wherever 0 was written: check the wire to " + wire.DataLine(fault.line) +
                   " (open, or shorted to +5 V)";
        case FaultKind::DataSwapped:
            return line + " and DB" + std::to_string(fault.other) + " are swapped: check the wires to " +
                   wire.DataLine(fault.line) + " and " + wire.DataLine(fault.other);
        case FaultKind::Cs1Open:
            return "the left controller never answers: check the wire to " + wire("CS1");
        case FaultKind::Cs2Open:
            return "the right controller never answers: check the wire to " + wire("CS2");
        case FaultKind::EOpen:
            return "neither controller answers: check the wires to " + wire("E") + " and " + wire("R/W") +
                   ", and the module's supply";
        case FaultKind::CsSwapped:
            return "each half answers the other's select: CS1 and CS2 are swapped: check the wires to " +
                   wire("CS1") + " and " + wire("CS2");
        case FaultKind::CsActiveLow:
            return "the module's selects are active low (CS1B, CS2B): swap the wires to " + wire("CS1") +
                   " and " + wire("CS2");
        case FaultKind::DiStuckLow:
            return "D/I stays low: check the wire to " + wire("D/I") + " (open, or shorted to ground)";
        case FaultKind::DiStuckHigh:
            return "D/I stays high: check the wire to " + wire("D/I") + " (open, or shorted to +5 V)";
        case FaultKind::EDiSwapped:
            return "E and D/I are swapped: check the wires to " + wire("E") + " and " + wire("D/I");
        case FaultKind::None:
            break;
    }
    return "the module is whole";
}

bool Bit(std::uint8_t byte, std::size_t bit) {
    return ((static_cast<unsigned>(byte) >> bit) & 1u) != 0;
}

// What the bytes of the RAM passes say when no single fault gives them all: lines that never leave one
// level, pairs that never differ, halves that never drive a line low (nothing answers: the pull-ups).
std::vector<std::string> Symptoms(const std::vector<CheckRead>& reads, const Wires& wire) {
    // For each data line, these arrays record whether any read showed it high or low and whether
    // any write wanted it high or low. For each pair of lines a<b, they record whether the pair
    // ever read different and whether it was ever written different.
    std::array<bool, 8> seenLow{}, seenHigh{}, wantedLow{}, wantedHigh{};
    std::array<std::array<bool, 8>, 8> differ{}, wantedToDiffer{};
    std::array<bool, 2> answers{};
    std::size_t wrong = 0, counted = 0;
    for (const CheckRead& read : reads) {
        // A read with no counted bits tells nothing and is skipped.
        if (read.counts == 0) {
            continue;
        }
        // A half counts as answering once any counted bit reads 0. With nothing driving the bus,
        // the pull-ups make every counted bit read 1: counts 0xFF with byte 0xFF leaves that half
        // unanswered.
        answers[read.half == DisplayHalf::Left ? 0u : 1u] |= (read.byte & read.counts) != read.counts;
        // Only Pattern and OwnValue reads are compared bit by bit with what was written; the other
        // kinds only add to whether a half answers.
        if (read.kind != CheckRead::Kind::Pattern && read.kind != CheckRead::Kind::OwnValue) {
            continue;
        }
        ++counted;
        wrong += read.byte != read.written;
        for (std::size_t a = 0; a < 8; ++a) {
            (Bit(read.byte, a) ? seenHigh : seenLow)[a] = true;
            (Bit(read.written, a) ? wantedHigh : wantedLow)[a] = true;
            for (std::size_t b = a + 1; b < 8; ++b) {
                differ[a][b] |= Bit(read.byte, a) != Bit(read.byte, b);
                wantedToDiffer[a][b] |= Bit(read.written, a) != Bit(read.written, b);
            }
        }
    }
    std::vector<std::string> found;
    // Returns with this single finding, so no line or pair findings are added when neither half
    // answers.
    if (!answers[0] && !answers[1]) {
        return {"neither controller answers: check the wires to " + wire("E") + " and " + wire("R/W") +
                ", and the module's supply"};
    }
    for (std::size_t half = 0; half < 2; ++half) {
        if (!answers[half]) {
            found.push_back(std::string(half == 0 ? "the left" : "the right") +
                            " controller never answers: check the wire to " +
                            wire(half == 0 ? "CS1" : "CS2"));
        }
    }
    for (std::uint8_t line = 0; line < 8; ++line) {
        // A line is reported stuck low only if a write wanted it high and no read ever showed it
        // high. The else-if keeps each line to at most one stuck finding.
        if (!seenHigh[line] && wantedHigh[line]) {
            found.push_back(Finding({FaultKind::DataLow, line, 0}, wire));
        } else if (!seenLow[line] && wantedLow[line]) {
            found.push_back(Finding({FaultKind::DataHigh, line, 0}, wire));
        }
    }
    for (std::size_t a = 0; a < 8; ++a) {
        for (std::size_t b = a + 1; b < 8; ++b) {
            // A pair is reported as shorted only when line a itself read both levels, so a stuck
            // line a does not also appear as shorted to every other line.
            if (!differ[a][b] && wantedToDiffer[a][b] && seenHigh[a] && seenLow[a]) {
                found.push_back("DB" + std::to_string(a) + " and DB" + std::to_string(b) +
                                " always read alike: check the wires to " + wire.DataLine(a) + " and " +
                                wire.DataLine(b) + " for a short between them");
            }
        }
    }
    if (found.empty()) {
        // The fallback when nothing more specific shows, such as "3 of 512 bytes read back
        // differ".
        found.push_back("the module answers but forgets: " + std::to_string(wrong) + " of " +
                        std::to_string(counted) +
                        " bytes read back differ from what was written (its RAM or its supply; or a Delay "
                        "too short for it)");
    }
    return found;
}

}  // namespace

std::vector<WiringFault> WiringsThatGive(const std::vector<CheckRead>& reads) {
    std::vector<WiringFault> wirings;
    // The correct wiring is tried first, so when it matches it is at the front of the list, which
    // JudgeModuleCheck relies on.
    if (Gives(CorrectWiring, reads)) {
        wirings.push_back(CorrectWiring);
    }
    for (const WiringFault& fault : AllFaults()) {
        if (Gives(fault, reads)) {
            wirings.push_back(fault);
        }
    }
    return wirings;
}

ModuleVerdict JudgeModuleCheck(const std::vector<CheckRead>& reads, const PinWiredTo& wiredTo) {
    const Wires wire(wiredTo);
    const std::vector<WiringFault> wirings = WiringsThatGive(reads);
    ModuleVerdict verdict;
    // Whole only when the correct wiring gives the reads; any single faults that give them too are
    // then not reported.
    if (!wirings.empty() && wirings.front() == CorrectWiring) {
        verdict.whole = true;
        verdict.findings.push_back(
            "the module is whole: both controllers answer, their display follows on and off, and every byte "
            "of their RAM reads back as written");
        return verdict;
    }
    for (const WiringFault& fault : wirings) {
        verdict.findings.push_back(Finding(fault, wire));
    }
    // Symptoms are read only when no modelled wiring reproduces the bytes.
    if (verdict.findings.empty()) {
        verdict.findings = Symptoms(reads, wire);
    }
    return verdict;
}

}  // namespace lcd
