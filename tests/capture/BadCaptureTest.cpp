// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ReplayFixture.h"
#include "capture/CaptureError.h"

namespace lcd::testing {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

struct BadCase {
    std::string name;
    // Makes the file in the folder given and returns its path.
    std::function<std::string(const ScratchDirectory&)> make;
    std::string inputFormat;
    std::string channelMap;
    std::string message;  // after "PATH: "; "..." at its end: the line goes on with what libsigrok has
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadCaptureTest : public ReplayFixture, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadCaptureTest, GivesOneLineNamingTheFileAndWhatIsWrongAndDoesNothingElse) {
    const BadCase& c = GetParam();
    const std::string path = c.make(scratch);
    ReplayOptions options;
    options.inputFormat = c.inputFormat;
    options.channels = ParseChannelMap(c.channelMap);
    const std::uint64_t changes = model.ChangeCount();
    try {
        Replay(path, options);
        FAIL() << "replayed";
    } catch (const CaptureError& error) {
        const std::string message = error.what();
        std::string expected = path + ": " + c.message;
        if (expected.ends_with("...")) {
            expected.resize(expected.size() - 3);
            EXPECT_TRUE(message.starts_with(expected)) << message;
        } else {
            EXPECT_EQ(message, expected);
        }
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
    EXPECT_TRUE(recorded.steps.empty()) << "the bus was written";
    EXPECT_EQ(model.ChangeCount(), changes) << "the module was changed";
}

std::string AllLow(const ScratchDirectory& scratch) {
    const std::string path = scratch.Path("flat.vcd");
    HandCapture capture;
    capture.At(999);  // a dump 1999 ns long in which nothing changes
    capture.Save(path);
    return path;
}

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
                    return s.Write("cut.sr", Bytes(std::string("PK\x03\x04", 4) + "not much more"));
                },
                "", "",
                "is a zip archive but no sigrok session libsigrok can load (cut short, damaged, or another "
                "kind of archive)..."},
        BadCase{"VcdHeaderOnly",
                [](const ScratchDirectory& s) {
                    return s.Write("header.vcd", Bytes("$timescale 1 ns $end\n$scope module bus $end\n"
                                                       "$var wire 1 A E $end\n$upscope $end\n"
                                                       "$enddefinitions $end\n"));
                },
                "", "", "holds no logic samples"},
        BadCase{
            "MissingChannel",
            [](const ScratchDirectory& s) {
                const std::string path = s.Path("no-cs2.vcd");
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
                "not 'many'"}),
    [](const auto& row) { return row.param.name; });

// The name comes from outside: an escape sequence in it must not reach a terminal as one.
TEST_F(ReplayFixture, AFileNameIsShownWithItsControlCharactersVisible) {
    try {
        Replay(scratch.Path("cap\x1b[2J\nture.sr"));
        FAIL() << "replayed";
    } catch (const CaptureError& error) {
        EXPECT_EQ(std::string(error.what()), scratch.Path("cap\u241B[2J\u240Ature.sr") +
                                                 ": cannot be opened: No such file or directory");
    }
}

}  // namespace
}  // namespace lcd::testing
