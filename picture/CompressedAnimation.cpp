// SPDX-License-Identifier: GPL-3.0-or-later
// A moving picture for firmware as the delta sender sends it: the first frame whole (NAME_first), and each
// later frame as the runs of bytes it changes from the frame before (bus/FrameRuns.h), one byte stream
// (NAME_runs) of page, first column, count and the bytes, with where each frame's runs start
// (NAME_run_starts). Beside them NAME_apply, which plays a frame into a buffer, and NAME_send, which hands
// each run to the firmware's own routine: both ours, written into the file, under the licence every file
// this program writes carries.
//
// A canvas smaller than the display is laid at its top left, so its runs are those a play of it would send
// there: columns count from the canvas's left and no run crosses its column 64.

#include <algorithm>
#include <vector>

#include "bus/FrameRuns.h"
#include "picture/CArrayNames.h"
#include "picture/CArrayText.h"
#include "picture/HexBytes.h"

namespace lcd {
namespace {

PageBuffer OnDisplay(const TimedFrame& frame) {
    PageBuffer display{};
    for (int page = 0; page < frame.size.Pages(); ++page) {
        for (int column = 0; column < frame.size.width; ++column) {
            display[static_cast<std::size_t>(page * DisplayColumns + column)] =
                frame.pages[static_cast<std::size_t>(page * frame.size.width + column)];
        }
    }
    return display;
}

// NAME_runs' initialisers, a line or more a run under a comment for each frame, and where each frame's runs
// start: frame f's lie from starts[f] up to starts[f + 1] (frame 0 has none).
struct RunStream {
    std::string text;
    std::vector<std::size_t> starts{0, 0};
};

RunStream RunsOf(std::span<const TimedFrame> frames) {
    RunStream stream;
    std::size_t bytes = 0;
    PageBuffer before = OnDisplay(frames.front());
    for (std::size_t frame = 1; frame < frames.size(); ++frame) {
        const PageBuffer now = OnDisplay(frames[frame]);
        const std::vector<ChangedRun> runs = ChangedRuns(before, now);
        stream.text +=
            "    /* frame " + std::to_string(frame) + (runs.empty() ? ": no change" : "") + " */\n";
        for (const ChangedRun& run : runs) {
            std::vector<std::uint8_t> line{static_cast<std::uint8_t>(run.page),
                                           static_cast<std::uint8_t>(run.first),
                                           static_cast<std::uint8_t>(run.count)};
            const auto from = now.begin() + run.page * DisplayColumns + run.first;
            line.insert(line.end(), from, from + run.count);
            AppendHexBytes(stream.text, line.data(), line.size());
            bytes += line.size();
        }
        stream.starts.push_back(bytes);
        before = now;
    }
    if (bytes == 0) {
        stream.text += "    0x00, /* no frame changes a byte; C has no empty array */\n";
    }
    return stream;
}

// Numbers as C initialisers, ten a line.
std::string NumberLines(const std::vector<std::size_t>& numbers) {
    std::string out;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        out += (i % 10 == 0 ? "    " : " ") + std::to_string(numbers[i]) + ",";
        out += i % 10 == 9 || i + 1 == numbers.size() ? "\n" : "";
    }
    return out;
}

// The names, sizes and reading of one compressed animation, for the routines' text.
struct Names {
    std::string name;
    std::string first;
    std::string runs;
    std::string starts;
    std::string index;  // the type of an offset into the runs
    bool progmem;

    // A value read from the arrays: as it stands, or from an AVR's program memory.
    std::string Byte(const std::string& what) const {
        return progmem ? "pgm_read_byte(&" + what + ")" : what;
    }
    std::string Start(const std::string& what) const {
        return progmem ? (index == "uint16_t" ? "pgm_read_word(&" : "pgm_read_dword(&") + what + ")" : what;
    }
};

std::string ApplyRoutine(const Names& n, CanvasSize size, bool header) {
    const std::string width = std::to_string(size.width);
    const std::string bytes = std::to_string(size.Bytes());
    return "/* Turns buffer, holding frame `frame - 1` (anything, for frame 0), into frame `frame`. The "
           "buffer is\n"
           "   " +
           n.name + std::string(CArraySuffix::BufferSize) + " = " + bytes + " bytes, " +
           std::to_string(size.Pages()) + (size.Pages() == 1 ? " page of " : " pages of ") + width +
           ": byte page * " + width + " + column. */\n" + (header ? "static inline " : "") + "void " +
           n.name + std::string(CArraySuffix::Apply) + "(uint16_t frame, uint8_t buffer[" + bytes +
           "]) {\n"
           "    if (frame == 0) {\n"
           "        for (uint16_t i = 0; i < " +
           bytes + "; ++i) {\n            buffer[i] = " + n.Byte(n.first + "[i]") +
           ";\n        }\n        return;\n    }\n"
           "    for (" +
           n.index + " at = " + n.Start(n.starts + "[frame]") + "; at < " +
           n.Start(n.starts + "[frame + 1]") +
           ";) {\n"
           "        uint8_t *to = &buffer[" +
           n.Byte(n.runs + "[at]") + " * " + width + " + " + n.Byte(n.runs + "[at + 1]") +
           "];\n"
           "        uint8_t count = " +
           n.Byte(n.runs + "[at + 2]") +
           ";\n"
           "        for (at += 3; count > 0; --count) {\n"
           "            *to++ = " +
           n.Byte(n.runs + "[at++]") + ";\n        }\n    }\n}\n";
}

// Frame 0 goes whole, each page's halves apart as the controllers hold them.
std::string SendRoutine(const Names& n, CanvasSize size, bool header) {
    const std::string width = std::to_string(size.width);
    std::string whole;
    for (int column = 0; column < size.width; column += ControllerColumns) {
        whole += "            send(page, " + std::to_string(column) + ", " +
                 std::to_string(std::min(ControllerColumns, size.width - column)) + ", &" + n.first +
                 "[page * " + width + (column == 0 ? "" : " + " + std::to_string(column)) + "]);\n";
    }
    return "/* Calls send(page, column, count, bytes) for each run of bytes that turns what the display "
           "shows, frame\n"
           "   `frame - 1` (anything, for frame 0: then every page whole, a call for each controller's "
           "half), into\n"
           "   frame `frame`: `count` bytes from column `column` of page `page`, counted from the picture's "
           "top\n"
           "   left, never across its column 64 (so on one controller when the picture stands at column 0 or "
           "64)." +
           std::string(n.progmem ? "\n   bytes points into program memory: read them with pgm_read_byte."
                                 : "") +
           " */\n" + (header ? "static inline " : "") + "void " + n.name + std::string(CArraySuffix::Send) +
           "(uint16_t frame, void (*send)(uint8_t page, uint8_t column, uint8_t count, const uint8_t "
           "*bytes)) {\n"
           "    if (frame == 0) {\n"
           "        for (uint8_t page = 0; page < " +
           std::to_string(size.Pages()) + "; ++page) {\n" + whole +
           "        }\n        return;\n    }\n"
           "    for (" +
           n.index + " at = " + n.Start(n.starts + "[frame]") + "; at < " +
           n.Start(n.starts + "[frame + 1]") +
           ";) {\n"
           "        const uint8_t count = " +
           n.Byte(n.runs + "[at + 2]") + ";\n        send(" + n.Byte(n.runs + "[at]") + ", " +
           n.Byte(n.runs + "[at + 1]") + ", count, &" + n.runs + "[at + 3]);\n        at = (" + n.index +
           ")(at + 3u + count);\n    }\n}\n";
}

}  // namespace

std::string CompressedAnimationDefinitions(std::span<const TimedFrame> frames, const std::string& name,
                                           bool progmem, bool header) {
    const CanvasSize size = frames.front().size;
    const RunStream runs = RunsOf(frames);
    const Names names{name,
                      name + std::string(CArraySuffix::FirstFrame),
                      name + std::string(CArraySuffix::Runs),
                      name + std::string(CArraySuffix::RunStarts),
                      runs.starts.back() <= 0xFFFF ? "uint16_t" : "uint32_t",
                      progmem};
    const std::string width = std::to_string(size.width);
    const std::string count = std::to_string(frames.size());
    std::string out = SizeConstants(size, name, header);
    out += "/* " + count + " frames of a " + Described(size, "animation") +
           ", compressed: frame 0 whole in " + names.first + " (byte page * " + width +
           " + column,\n   bit 0 the page's top row, 1 lit), and each later frame as the runs of bytes that "
           "change it from the frame\n   before, as the delta sender sends them: in " +
           names.runs +
           ", each run its page, its first column, its count\n   of bytes and those bytes.\n   Frame f's "
           "runs: " +
           names.runs + "[" + names.starts + "[f]] up to " + names.runs + "[" + names.starts +
           "[f + 1]].\n   " + name + std::string(CArraySuffix::Durations) +
           "[f]: how long frame f shows, in milliseconds.\n   " + name + std::string(CArraySuffix::Apply) +
           " and " + name + std::string(CArraySuffix::Send) + " below play them. */\n";
    out += "enum { " + name + std::string(CArraySuffix::Frames) + " = " + count + ", " + name +
           std::string(CArraySuffix::BufferSize) + " = " + std::to_string(size.Bytes()) + " };\n\n";
    out += ArrayStart("uint8_t", names.first + "[" + std::to_string(size.Bytes()) + "]", progmem, header);
    AppendPages(out, frames.front().pages, size, "    ");
    out += "};\n\n" +
           ArrayStart("uint8_t",
                      names.runs + "[" + std::to_string(std::max<std::size_t>(runs.starts.back(), 1)) + "]",
                      progmem, header) +
           runs.text + "};\n\n" +
           ArrayStart(names.index, names.starts + "[" + std::to_string(runs.starts.size()) + "]", progmem,
                      header) +
           NumberLines(runs.starts) + "};\n\n" + DurationsArray(frames, name, progmem, header) + "\n" +
           ApplyRoutine(names, size, header) + "\n" + SendRoutine(names, size, header);
    return out;
}

}  // namespace lcd
