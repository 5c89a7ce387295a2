// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ReplayFixture.h"
#include "SigrokSessionFile.h"
#include "capture/CaptureError.h"

namespace lcd::testing {
namespace {

// Copies each char of the string into a byte vector, using the string's length, so a text built
// with an explicit size keeps any NUL bytes it holds.
std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// One row of the table below: a file to build, the replay options to use on it, and the
// single-line error that must come back.
struct BadCase {
    std::string name;
    // Makes the file in the folder given and returns its path.
    std::function<std::string(const ScratchDirectory&)> make;
    // Goes straight into ReplayOptions::inputFormat. Most rows leave it empty; the others give a
    // format with colon-separated options, as "binary:numchannels=many".
    std::string inputFormat;
    // Parsed by ParseChannelMap into SIGNAL=NAME pairs, as "E=LA8". Empty in most rows.
    std::string channelMap;
    std::string message;  // after "PATH: "; "..." at its end: the line goes on with what libsigrok has
};

// Lets gtest print a row by its name alone in failure output, instead of dumping the whole struct
// with its std::function.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

// ReplayFixture supplies scratch, model, recorded and Replay; the parameter adds one BadCase per
// instantiated test.
class BadCaptureTest : public ReplayFixture, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadCaptureTest, GivesOneLineNamingTheFileAndWhatIsWrongAndDoesNothingElse) {
    const BadCase& c = GetParam();
    // Builds the file in the fixture's scratch folder first, since the path may depend on the
    // folder's root.
    const std::string path = c.make(scratch);
    ReplayOptions options;
    options.inputFormat = c.inputFormat;
    options.channels = ParseChannelMap(c.channelMap);
    // The change count is taken before the replay so the last check can show that a failed replay
    // left the module untouched.
    const std::uint64_t changes = model.ChangeCount();
    try {
        Replay(path, options);
        // Reached only if Replay returns normally. FAIL() then leaves the test, so the two checks
        // after the catch never run in that case. An exception other than CaptureError is not
        // caught here and gtest reports it as uncaught.
        FAIL() << "replayed";
    } catch (const CaptureError& error) {
        const std::string message = error.what();
        std::string expected = path + ": " + c.message;
        // A row whose message ends in "..." is checked as a prefix. For example, "libsigrok has no
        // input format 'nosuch' (it has ..." loses its three dots, and the error only has to start
        // with "PATH: libsigrok has no input format 'nosuch' (it has ".
        if (expected.ends_with("...")) {
            expected.resize(expected.size() - 3);
            EXPECT_TRUE(message.starts_with(expected)) << message;
        } else {
            EXPECT_EQ(message, expected);
        }
        // Holds for every row: the error is one line, with no newline anywhere in it.
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
    // These checks run after a caught error too, so they prove the error came before any bus write
    // or model change.
    EXPECT_TRUE(recorded.steps.empty()) << "the bus was written";
    EXPECT_EQ(model.ChangeCount(), changes) << "the module was changed";
}

// Shared by the NoEdges row and by the rows whose fault lies in the input format or its options.
std::string AllLow(const ScratchDirectory& scratch) {
    const std::string path = scratch.Path("flat.vcd");
    HandCapture capture;
    capture.At(999);  // a dump 1999 ns long in which nothing changes
    capture.Save(path);
    return path;
}

// A file of this text, made in the folder given.
std::function<std::string(const ScratchDirectory&)> Text(std::string name, std::string text) {
    // Captures name and text by value, because the lambda runs later, when the test case executes,
    // long after the caller's arguments are gone.
    return [name, text](const ScratchDirectory& s) { return s.Write(name, Bytes(text)); };
}

// Builds a minimal VCD from three parts: the timescale, the vars inside a "bus" scope, then the
// change section after $enddefinitions. For example, Dump("$timescale 1 ns $end\n", "",
// "#0\n#10\n") yields a dump with no $var at all.
std::string Dump(const std::string& timescale, const std::string& vars, const std::string& changes) {
    return timescale + "$scope module bus $end\n" + vars + "$upscope $end\n$enddefinitions $end\n" + changes;
}

std::function<std::string(const ScratchDirectory&)> ManyVars(int count) {
    // Declares count one-bit wires, v0 to v(count-1), named ch0 onward. Only v0 ever changes,
    // rising at 0 and falling at 10, so the var count alone is what the row tests.
    std::string vars;
    for (int i = 0; i < count; ++i) {
        vars += "$var wire 1 v" + std::to_string(i) + " ch" + std::to_string(i) + " $end\n";
    }
    return Text("many.vcd", Dump("$timescale 1 ns $end\n", vars, "#0\n1v0\n#10\n0v0\n#20\n"));
}

// "0,0,..." or with another separator.
std::string Columns(int count, const std::string& separator = ",") {
    // Joins count zeros with count-1 separators: Columns(3) is "0,0,0" and Columns(257) has 256
    // commas. A count of 1 or less still gives "0".
    std::string line = "0";
    for (int i = 1; i < count; ++i) {
        line += separator + "0";
    }
    return line;
}

// A session whose samples lie in the chunks numbered, each of them two samples: E low, then high.
std::function<std::string(const ScratchDirectory&)> SessionWithChunks(std::vector<int> numbers) {
    // Adds one 4-byte chunk, logic-1-N, for each N listed. With {1, 3, 4} the chunk logic-1-2 is
    // absent, which the expected message reports as 3 of the 4 chunks up to logic-1-4.
    return [numbers](const ScratchDirectory& s) {
        StoredZip zip;
        zip.Add("version", "2");
        zip.Add("metadata", SessionMetadata());
        for (const int n : numbers) {
            zip.Add("logic-1-" + std::to_string(n), std::string("\x00\x00\x00\x05", 4));
        }
        return s.Write("chunks.sr", Bytes(zip.Bytes()));
    };
}

// A session of that many logic channels, the first twelve named for the module's signals, and that many
// analog channels.
std::function<std::string(const ScratchDirectory&)> SessionOfChannels(int count, int analog = 0) {
    // Edits the default metadata in place. Each find must hit, so SessionMetadata() must contain
    // these exact strings. The lengths 15, 10 and 14 are the lengths of "total probes=12",
    // "unitsize=2" and "total analog=0".
    return [count, analog](const ScratchDirectory& s) {
        std::string metadata = SessionMetadata();
        metadata.replace(metadata.find("total probes=12"), 15, "total probes=" + std::to_string(count));
        // The unit size is count/8 rounded up: 257 channels give 33 bytes.
        metadata.replace(metadata.find("unitsize=2"), 10, "unitsize=" + std::to_string((count + 7) / 8));
        // Channels 13 and up get the names P13 onward. A count of 12 or less adds none.
        for (int i = 13; i <= count; ++i) {
            metadata += "probe" + std::to_string(i) + "=P" + std::to_string(i) + "\n";
        }
        metadata.replace(metadata.find("total analog=0"), 14, "total analog=" + std::to_string(analog));
        StoredZip zip;
        zip.Add("version", "2");
        zip.Add("metadata", metadata);
        // Two samples of the unit size, all zero: 257 channels give 66 bytes.
        zip.Add("logic-1-1", std::string(static_cast<std::size_t>(count + 7) / 8 * 2, '\0'));
        return s.Write("wide.sr", Bytes(zip.Bytes()));
    };
}

// A session of two devices: the module's twelve channels, and another device of that many.
std::string SessionOfTwoDevices(const ScratchDirectory& s) {
    // Twelve channels in device 1 plus 245 in device 2 make 257, one over the 256 limit, though
    // neither device alone passes it. Device 2's unit size 31 is 245/8 rounded up, and its 62-byte
    // chunk holds two samples.
    StoredZip zip;
    zip.Add("version", "2");
    zip.Add("metadata",
            SessionMetadata() + "\n[device 2]\ncapturefile=logic-2\ntotal probes=245\nunitsize=31\n");
    zip.Add("logic-1-1", std::string(4, '\0'));
    zip.Add("logic-2-1", std::string(62, '\0'));
    return s.Write("two.sr", Bytes(zip.Bytes()));
}

// A session whose metadata a comment pads to that many bytes.
std::function<std::string(const ScratchDirectory&)> SessionWithMetadataOf(std::size_t bytes) {
    // Pads with a "# " comment line of x's so the metadata comes out exactly bytes long: the
    // current size, plus bytes - size - 1 x's, plus the newline. The argument must exceed the
    // default metadata's size plus three, or the unsigned subtraction wraps. With 1048577 the
    // message reports that same count, one byte over 1024 KB.
    return [bytes](const ScratchDirectory& s) {
        std::string metadata = SessionMetadata() + "# ";
        metadata += std::string(bytes - metadata.size() - 1, 'x') + "\n";
        StoredZip zip;
        zip.Add("version", "2");
        zip.Add("metadata", metadata);
        zip.Add("logic-1-1", std::string(4, '\0'));
        return s.Write("padded.sr", Bytes(zip.Bytes()));
    };
}

// Two chunks, the first with no change in it, the second one libsigrok cannot open.
std::string SessionWithUnreadableChunk(const ScratchDirectory& s) {
    // The two chunks hold 8 bytes together, and only the first one's 4 are read, matching the
    // numbers in the expected message. The first chunk is all zero, so no change comes before the
    // failure.
    StoredZip zip;
    zip.Add("version", "2");
    zip.Add("metadata", SessionMetadata());
    zip.Add("logic-1-1", std::string("\x00\x00\x00\x00", 4));
    zip.Add("logic-1-2", std::string("\x00\x04\x00\x05", 4), true);
    return s.Write("damaged.sr", Bytes(zip.Bytes()));
}

// Each row becomes a test named by its name field through the last lambda. gtest needs these names
// to be unique and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Captures, BadCaptureTest,
    ::testing::Values(
        BadCase{"Missing", [](const ScratchDirectory& s) { return s.Path("nowhere.sr"); }, "", "",
                "cannot be opened: No such file or directory"},
        BadCase{"Folder", [](const ScratchDirectory& s) { return s.Root(); }, "", "",
                "is not a regular file"},
        BadCase{"Empty", [](const ScratchDirectory& s) { return s.Write("empty.sr", {}); }, "", "",
                "is empty"},
        BadCase{
            "NotACapture",
            [](const ScratchDirectory& s) { return s.Write("notes.txt", Bytes("Shopping: eggs, flour\n")); },
            "", "",
            "is no capture libsigrok knows by its content: neither a sigrok session nor a format such as "
            "VCD (name the format of a csv or binary capture)"},
        BadCase{"ZipButNoSession",
                [](const ScratchDirectory& s) {
                    // A zip local-file-header signature followed by plain text. The rest of the
                    // error comes from libsigrok, so the row's message ends in "...".
                    return s.Write("cut.sr", Bytes(std::string("PK\x03\x04", 4) + "not much more"));
                },
                "", "",
                "is a zip archive but no sigrok session libsigrok can load (cut short, damaged, or another "
                "kind of archive)..."},
        BadCase{"VcdHeaderOnly",
                [](const ScratchDirectory& s) {
                    // Declares the E wire and closes the definitions but has no change section, so
                    // the dump holds no samples.
                    return s.Write("header.vcd", Bytes("$timescale 1 ns $end\n$scope module bus $end\n"
                                                       "$var wire 1 A E $end\n$upscope $end\n"
                                                       "$enddefinitions $end\n"));
                },
                "", "", "holds no logic samples"},
        BadCase{
            "MissingChannel",
            [](const ScratchDirectory& s) {
                const std::string path = s.Path("no-cs2.vcd");
                // Names the twelfth wire CSB instead of CS2, so no channel matches CS2. The
                // message lists the channels in the order given here.
                HandCapture({}, {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "E", "DI", "CS1", "CSB"})
                    .Cycle(1000, false, true, false, 0x3F)
                    .Save(path);
                return path;
            },
            "", "",
            "no channel carries CS2: none is named 'CS2' (its channels: D0, D1, D2, D3, D4, D5, D6, D7, E, "
            "DI, CS1, CSB); map one with CS2=NAME"},
        BadCase{"MappedChannelMissing",
                [](const ScratchDirectory& s) {
                    const std::string path = s.Path("capture.vcd");
                    // Default wire names, including E. The map E=LA8 names a channel the file
                    // lacks, and the error names LA8 even though a channel called E exists.
                    HandCapture().Cycle(1000, false, true, false, 0x3F).Save(path);
                    return path;
                },
                "", "E=LA8",
                "no channel carries E: none is named 'LA8' (its channels: D0, D1, D2, D3, D4, D5, D6, D7, E, "
                "DI, CS1, CS2); map one with E=NAME"},
        BadCase{"NoEdges", AllLow, "", "",
                "has no edges: none of the channels replayed changes in its 1999 samples"},
        BadCase{"OnlyAWireTheModuleDoesNotUseChanges",
                [](const ScratchDirectory& s) {
                    const std::string path = s.Path("clock.vcd");
                    // Only CLK changes, and it is no module signal, so the result matches AllLow:
                    // no edges in the same 1999 samples.
                    HandCapture().At(999).WithClockWire("CLK", 100).Save(path);
                    return path;
                },
                "", "", "has no edges: none of the channels replayed changes in its 1999 samples"},
        BadCase{"UnknownInputFormat", AllLow, "nosuch", "",
                "libsigrok has no input format 'nosuch' (it has ..."},
        BadCase{"UnknownInputFormatOption", AllLow, "binary:speed=9", "",
                "the input format 'binary' has no option 'speed' (it has numchannels, samplerate)"},
        BadCase{"BadInputFormatValue", AllLow, "binary:numchannels=many", "",
                "the input format option 'numchannels' takes a whole number from -2147483648 to 2147483647, "
                "not 'many'"},
        // libsigrok's VCD reader divides by its channels' bytes and by the time step.
        BadCase{"VcdWithoutVar", Text("novar.vcd", Dump("$timescale 1 ns $end\n", "", "#0\n#10\n")), "", "",
                "has no $var libsigrok reads: it takes one-bit wires and regs"},
        BadCase{"VcdOfOnlyMultiBitVars",
                Text("bus.vcd", Dump("$timescale 1 ns $end\n", "$var wire 8 a D $end\n", "#0\nb0 a\n#10\n")),
                "", "", "has no $var libsigrok reads: it takes one-bit wires and regs"},
        BadCase{"VcdTimescaleZero",
                Text("zero.vcd",
                     Dump("$timescale 0 ns $end\n", "$var wire 1 a E $end\n", "#0\n0a\n#10\n1a\n#20\n")),
                "", "", "its $timescale '0 ns' is no time step"},
        BadCase{
            "VcdTooManyVars", ManyVars(4097), "", "",
            "has 4097 one-bit $vars; a replay reads at most 4096 (libsigrok looks for each change's channel "
            "among all of them)"},
        // 2^63 - 1 ns: the time of the sample after it could not be counted.
        BadCase{
            "VcdTimestampBeyondAnyTime",
            Text("jump.vcd", Dump("$timescale 1 ns $end\n", "$var wire 1 a E $end\n",
                                  "#0\n0a\n#9223372036854775807\n1a\n")),
            "", "",
            "the timestamp '#9223372036854775807' lies beyond the 292 years a time in nanoseconds can reach"},
        BadCase{
            "VcdTimestampBeyondAnyTimeInMicroseconds",
            Text("jump.vcd",
                 Dump("$timescale 1 us $end\n", "$var wire 1 a E $end\n", "#0\n0a\n#9223372036854776\n1a\n")),
            "", "",
            "the timestamp '#9223372036854776' lies beyond the 292 years a time in nanoseconds can reach"},
        BadCase{"VcdTimestampPast64Bits",
                Text("jump.vcd", Dump("$timescale 1 ns $end\n", "$var wire 1 a E $end\n",
                                      "#0\n0a\n#18446744073709551616\n1a\n")),
                "", "", "the timestamp '#18446744073709551616' lies beyond any time"},
        BadCase{
            "VcdTimestampNoNumber",
            Text("word.vcd", Dump("$timescale 1 ns $end\n", "$var wire 1 a E $end\n", "#0\n0a\n#12ab\n1a\n")),
            "", "", "the timestamp '#12ab' is no whole number"},
        BadCase{"VcdTimestampGoingBack",
                Text("back.vcd", Dump("$timescale 1 ns $end\n", "$var wire 1 a E $end\n",
                                      "#0\n0a\n#20\n1a\n#10\n0a\n#30\n")),
                "", "", "the timestamp '#10' comes after #20: a dump's time only goes forward"},
        BadCase{
            "VcdCompressOption", AllLow, "vcd:compress=100", "",
            "the input format option 'compress' would drop the time of idle stretches; the replay shortens "
            "them itself and keeps their time"},
        // libsigrok makes a channel of every column of the first line and holds each line whole.
        BadCase{"CsvLineOver64KB", Text("long.csv", std::string(64 * 1024 + 1, '0') + "\n0\n1\n"), "csv", "",
                "its line 1 is longer than 64 KB; no capture's line is"},
        BadCase{
            "CsvOver256Columns", Text("wide.csv", "0,1\n" + Columns(257) + "\n"), "csv", "",
            "its line 2 has more than 256 columns; a replay reads at most that many (libsigrok keeps 4 Mi "
            "samples of every column of the first line)"},
        BadCase{
            "CsvOver256ColumnsBetweenSemicolons", Text("wide.csv", Columns(257, ";")),
            "csv:column_separator=;", "",
            "its line 1 has more than 256 columns; a replay reads at most that many (libsigrok keeps 4 Mi "
            "samples of every column of the first line)"},
        BadCase{"SessionMissingAMiddleChunk", SessionWithChunks({1, 3, 4}), "", "",
                "lacks logic-1-2, one of its chunks of samples (it holds 3 of the 4 up to logic-1-4)"},
        BadCase{"SessionOfManyChannels", SessionOfChannels(257), "", "",
                "its [device 1] has 257 channels; a replay reads at most 256"},
        // libsigrok makes every logic channel before it refuses the analog count (100,000: 22 s).
        BadCase{"SessionOfManyChannelsAndANegativeAnalogCount", SessionOfChannels(257, -1), "", "",
                "its [device 1] has 257 channels; a replay reads at most 256"},
        // Channels spread over devices cost libsigrok as much: 15,000 devices of 256 took 27 s and 414 MB.
        BadCase{"SessionOfChannelsOverDevices", SessionOfTwoDevices, "", "",
                "its devices have 257 channels in all; a replay reads at most 256"},
        BadCase{"SessionWithMetadataOver1MB", SessionWithMetadataOf(1024 * 1024 + 1), "", "",
                "its metadata is 1048577 bytes; a replay reads at most 1024 KB of it (no more than 256 "
                "channels)"},
        BadCase{"SessionWithAChunkItCannotRead", SessionWithUnreadableChunk, "", "",
                "could not be read to its end: its chunks hold 8 bytes of samples, of which libsigrok read 4 "
                "(a chunk "
                "it could not read)"}),
    [](const auto& row) { return row.param.name; });

// The name comes from outside: an escape sequence in it must not reach a terminal as one.
TEST_F(ReplayFixture, AFileNameIsShownWithItsControlCharactersVisible) {
    try {
        // The name holds an ESC and a newline, and no such file exists, so opening fails and the
        // error has to show the name.
        Replay(scratch.Path("cap\x1b[2J\nture.sr"));
        FAIL() << "replayed";
    } catch (const CaptureError& error) {
        // ESC and LF appear as the Unicode control pictures U+241B and U+240A. These keep the
        // message on one line and stop the terminal from acting on the sequence.
        EXPECT_EQ(std::string(error.what()), scratch.Path("cap\u241B[2J\u240Ature.sr") +
                                                 ": cannot be opened: No such file or directory");
    }
}

}  // namespace
}  // namespace lcd::testing
