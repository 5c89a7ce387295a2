// SPDX-License-Identifier: GPL-3.0-or-later
#include "VcdWriter.h"

#include <algorithm>
#include <limits>
#include <ostream>
#include <utility>

namespace lcd {
namespace {

// Identifier codes: one character per signal. Letters that a parser might take for a value ('b', 'r',
// 'x', 'z') and '$' and '#', which start keywords and times, are kept out.
constexpr char FirstDataBitId = 'c';  // D0; D1-D7 follow, up to 'j'
constexpr char EnableId = 'k';
constexpr char DataInstructionId = 'l';
constexpr char Select1Id = 'm';
constexpr char Select2Id = 'n';
constexpr char ReadWriteId = 'o';

// Whether R/W was ever driven high: only then does the dump hold it.
bool ReadsIn(const VcdRecording& recording) {
    return recording.start.High(PinLevels::RW) ||
           std::any_of(recording.steps.begin(), recording.steps.end(),
                       [](const RecordedStep& step) { return step.levels.High(PinLevels::RW); });
}

void WriteHeader(std::ostream& out, const VcdRecording& recording) {
    out << "$version KS0108 module bus recorder $end\n";
    out << "$comment Time 0 is " << VcdLeadInNs
        << " ns before the first recorded write. To read the bytes the module took, decode D0-D7 in "
           "parallel, clocked by E on its falling edge. $end\n";
    if (recording.overflowed) {
        out << "$comment Recording stopped after " << recording.steps.size()
            << " writes: the recorder keeps at most " << (BusRecorder::MaxBytes >> 20) << " MiB. $end\n";
    }
    out << "$timescale 1 ns $end\n";
    out << "$scope module lcd $end\n";
    for (int bit = 0; bit < 8; ++bit) {
        out << "$var wire 1 " << static_cast<char>(FirstDataBitId + bit) << " D" << bit << " $end\n";
    }
    out << "$var wire 1 " << EnableId << " E $end\n";
    out << "$var wire 1 " << DataInstructionId << " DI $end\n";
    out << "$var wire 1 " << Select1Id << " CS1 $end\n";
    out << "$var wire 1 " << Select2Id << " CS2 $end\n";
    if (ReadsIn(recording)) {
        out << "$var wire 1 " << ReadWriteId << " RW $end\n";
    }
    out << "$upscope $end\n";
    out << "$enddefinitions $end\n";
}

void WriteScalar(std::ostream& out, bool level, char id) {
    out << (level ? '1' : '0') << id << '\n';
}

// Writes the signals that differ between before and after; all of them when before is null. R/W only when
// the dump holds it.
void WriteChanges(std::ostream& out, const PinLevels* before, PinLevels after, bool readWrite) {
    for (int bit = 0; bit < 8; ++bit) {
        const bool level = (after.data >> bit) & 1;
        if (!before || ((before->data >> bit) & 1) != level) {
            WriteScalar(out, level, static_cast<char>(FirstDataBitId + bit));
        }
    }
    for (const auto& [line, id] :
         {std::pair{PinLevels::E, EnableId}, std::pair{PinLevels::DI, DataInstructionId},
          std::pair{PinLevels::CS1, Select1Id}, std::pair{PinLevels::CS2, Select2Id}}) {
        if (!before || before->High(line) != after.High(line)) {
            WriteScalar(out, after.High(line), id);
        }
    }
    if (readWrite && (!before || before->High(PinLevels::RW) != after.High(PinLevels::RW))) {
        WriteScalar(out, after.High(PinLevels::RW), ReadWriteId);
    }
}

std::int64_t SaturatingSubtract(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    return result;
}

// Writes the level changes of the recorded steps; returns the time of the last change (0 for none).
std::int64_t WriteSteps(std::ostream& out, const VcdRecording& recording, PinLevels levels, bool readWrite) {
    if (recording.steps.empty()) {
        return 0;
    }
    const std::int64_t origin = SaturatingSubtract(recording.steps.front().timestampNs, VcdLeadInNs);
    std::int64_t lastTime = 0;
    for (const RecordedStep& step : recording.steps) {
        const PinLevels next = step.levels;
        if (next == levels) {
            continue;
        }
        std::int64_t time = SaturatingSubtract(step.timestampNs, origin);
        if (time > lastTime) {
            out << '#' << time << '\n';
            lastTime = time;
        }
        WriteChanges(out, &levels, next, readWrite);
        levels = next;
    }
    return lastTime;
}

}  // namespace

void WriteVcd(std::ostream& out, const VcdRecording& recording) {
    WriteHeader(out, recording);
    const bool readWrite = ReadsIn(recording);
    out << "#0\n$dumpvars\n";
    WriteChanges(out, nullptr, recording.start, readWrite);
    out << "$end\n";
    const std::int64_t lastTime = WriteSteps(out, recording, recording.start, readWrite);
    // sigrok's reader makes the samples of a time step only when the next time mark comes: without a
    // mark after the last levels, the last transaction would never reach a decoder.
    if (lastTime <= std::numeric_limits<std::int64_t>::max() - VcdTailNs) {
        out << '#' << lastTime + VcdTailNs << '\n';
    }
}

}  // namespace lcd
