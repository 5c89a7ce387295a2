// SPDX-License-Identifier: GPL-3.0-or-later
// lcd-trace-replay: the host half of the kernel check. It replays the port writes QEMU logged for each
// marked run through the module model, and reads the transactions of a bus trace made on the host, so a
// script can compare what a real module would have received with what the virtual module received.

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Pbm.h"
#include "QemuTrace.h"
#include "Replay.h"
#include "Transactions.h"
#include "files/SaveFile.h"
#include "picture/PictureFiles.h"

namespace {

constexpr const char* Usage =
    "usage: lcd-trace-replay replay QEMU.log OUTDIR\n"
    "           writes OUTDIR/run-N.pbm and OUTDIR/run-N.transactions for each marked run, and reports\n"
    "           each run's port writes, transactions, unknown instructions, the level of E at its end and\n"
    "           its 16-bit control writes (made by direct I/O alone)\n"
    "       lcd-trace-replay transactions TRACE.vcd OUT\n"
    "           writes the transactions the module latched in a bus trace of lcdctl --trace\n"
    "       lcd-trace-replay compare A.pbm B.pbm\n"
    "           exit status 0 when the two 128 x 64 images are equal pixel for pixel\n";

// The whole file is built first and saved in one call; no transactions gives an empty file.
void SaveTransactions(const std::string& path, const std::vector<lcd::Transaction>& transactions) {
    std::string text;
    for (const lcd::Transaction& transaction : transactions) {
        text += lcd::FormatTransaction(transaction) + '\n';
    }
    lcd::SaveFileAtomically(path, text);
}

std::ifstream OpenInput(const std::string& path) {
    // Binary mode, and a file that cannot be opened throws with its path, which main reports.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot open \"" + path + "\"");
    }
    return file;
}

int Replay(const std::string& logPath, const std::string& outDir) {
    std::ifstream log = OpenInput(logPath);
    // The whole log is split first, so a misnumbered marker anywhere stops the command before any
    // file is written.
    const std::vector<lcd::TraceRun> runs = lcd::SplitRuns(lcd::ReadQemuTraceLog(log));
    if (runs.empty()) {
        throw std::runtime_error("\"" + logPath + "\" holds no run marker");
    }
    for (const lcd::TraceRun& run : runs) {
        // Each run gets its own fresh model, so one run's result never depends on the run before
        // except through its starting levels.
        const lcd::RunReplay replay = lcd::ReplayRun(run);
        // For example, outDir "out" and run 2 give "out/run-2.pbm" and "out/run-2.transactions".
        const std::string stem = outDir + "/run-" + std::to_string(run.number);
        lcd::SavePictureFile(stem + ".pbm", replay.module.VisiblePages());
        SaveTransactions(stem + ".transactions", replay.transactions);
        std::ostringstream line;
        // std::hex is set only just before the register values, so the counts print in decimal.
        // The int{} casts print the bytes as numbers rather than characters, without padding
        // (control 0xb).
        line << "run " << run.number << ": " << replay.portWrites << " port writes, "
             << replay.transactions.size() << " transactions, " << replay.unknownInstructions
             << " unknown instructions, E " << (replay.enableHighAtEnd ? "HIGH" : "low") << " at end, "
             << replay.wordHighByteWrites << " 16-bit control writes"
             << "; at the marker data 0x" << std::hex << int{run.dataAtStart} << " control 0x"
             << int{run.controlAtStart};
        std::cout << line.str() << '\n';
    }
    return 0;
}

int Transactions(const std::string& tracePath, const std::string& outPath) {
    std::ifstream trace = OpenInput(tracePath);
    SaveTransactions(outPath, lcd::ReadVcdTransactions(trace));
    return 0;
}

int Compare(const std::string& first, const std::string& second) {
    const lcd::LitPixels a = lcd::ReadPbmFile(first);
    const lcd::LitPixels b = lcd::ReadPbmFile(second);
    // A bit set in the XOR marks a pixel lit in exactly one of the two images.
    const lcd::LitPixels differ = a ^ b;
    if (differ.none()) {
        return 0;
    }
    std::size_t firstAt = 0;
    // This always ends, since differ has at least one bit set.
    while (!differ[firstAt]) {
        ++firstAt;
    }
    // The bit index maps back as x = index % 128 and y = index / 128: bit 300 is x 44, y 2.
    std::cerr << first << " and " << second << ": " << differ.count() << " pixels differ, the first at x "
              << firstAt % lcd::ImageWidth << ", y " << firstAt / lcd::ImageWidth << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The program name is left out, so args[0] is the command.
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "replay") {
            return Replay(args[1], args[2]);
        }
        if (args.size() == 3 && args[0] == "transactions") {
            return Transactions(args[1], args[2]);
        }
        if (args.size() == 3 && args[0] == "compare") {
            return Compare(args[1], args[2]);
        }
    } catch (const std::exception& error) {
        std::cerr << "lcd-trace-replay: " << error.what() << '\n';
        return 2;
    }
    // This is reached for an unknown command or a wrong argument count.
    std::cerr << Usage;
    return 2;
}
