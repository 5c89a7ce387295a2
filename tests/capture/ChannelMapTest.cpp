// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/CaptureError.h"
#include "capture/ChannelMap.h"

namespace lcd::testing {
namespace {

// Builds an expected ChannelMap by storing each name in captureNames at the slot numbered by its
// signal's enum value; signals not listed keep the names a default-constructed ChannelMap has.
ChannelMap MapOf(std::vector<std::pair<BusSignal, std::string>> entries) {
    ChannelMap map;
    for (auto& [signal, name] : entries) {
        // The slot is the BusSignal's underlying value, so a signal listed twice keeps only its
        // last name.
        map.captureNames[static_cast<std::size_t>(signal)] = name;
    }
    return map;
}

// One row of the parsing table: the text handed to ParseChannelMap, the whole map it must return,
// and a label used as the test's name.
struct MapCase {
    std::string name;
    std::string text;
    ChannelMap expected;
};

// gtest finds this overload by argument lookup and prints only the label for a failing row, rather
// than the map's contents.
void PrintTo(const MapCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseChannelMapTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(ParseChannelMapTest, GivesEachNamedSignalItsChannel) {
    // Whole maps are compared, so every signal the text leaves out must come back exactly as in a
    // default ChannelMap.
    EXPECT_EQ(ParseChannelMap(GetParam().text), GetParam().expected);
}

// The rows show that empty or blank text gives the default map, RS is stored as DI, signal names
// match in any case, spaces around a name are trimmed while inner ones stay ("bit 7"), and two
// signals may share one channel name. The final lambda turns each row's label into its test name.
INSTANTIATE_TEST_SUITE_P(
    Maps, ParseChannelMapTest,
    ::testing::Values(MapCase{"Empty", "", {}}, MapCase{"Blank", "  ", {}},
                      MapCase{
                          "SomeSignals", "D0=LA0,E=LA8,CS2=LA11",
                          MapOf({{BusSignal::D0, "LA0"}, {BusSignal::E, "LA8"}, {BusSignal::CS2, "LA11"}})},
                      MapCase{"RsStandsForDi", "RS=probe10", MapOf({{BusSignal::DI, "probe10"}})},
                      MapCase{"SignalNamesInAnyCaseAndSpacesAroundNames", " d7 = bit 7 ,cs1=Sel1",
                              MapOf({{BusSignal::D7, "bit 7"}, {BusSignal::CS1, "Sel1"}})},
                      MapCase{"TwoSignalsOnOneChannel", "CS1=SEL,CS2=SEL",
                              MapOf({{BusSignal::CS1, "SEL"}, {BusSignal::CS2, "SEL"}})}),
    [](const auto& row) { return row.param.name; });

// A text ParseChannelMap must refuse, with the exact what() text of the CaptureError it throws.
struct BadMapCase {
    std::string name;
    std::string text;
    std::string message;
};

void PrintTo(const BadMapCase& c, std::ostream* os) {
    *os << c.name;
}

class BadChannelMapTest : public ::testing::TestWithParam<BadMapCase> {};

TEST_P(BadChannelMapTest, IsRefusedWithOneLineNamingTheItem) {
    // A parse that returns reaches FAIL and ends the test; an exception of another type escapes
    // the catch, and gtest reports it as a failure.
    try {
        ParseChannelMap(GetParam().text);
        FAIL() << "accepted";
    } catch (const CaptureError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
}

// Messages give a signal in upper case whatever case the text used, so "e=LA9" after "E=LA8" is
// reported as E twice, and RS after DI is reported as DI twice. "E= " counts as having no channel
// name because the name is trimmed.
INSTANTIATE_TEST_SUITE_P(
    Maps, BadChannelMapTest,
    ::testing::Values(
        BadMapCase{
            "UnknownSignal", "D8=LA8",
            "the channel map names 'D8', which is none of the signals D0-D7, E, DI (or RS), CS1, CS2, RW"},
        BadMapCase{"NoEquals", "D0=LA0,E", "the channel map item 'E' is not SIGNAL=CHANNEL"},
        BadMapCase{"NoChannelName", "E= ", "the channel map gives E no channel name"},
        BadMapCase{"SignalTwice", "E=LA8,e=LA9", "the channel map gives E twice"},
        BadMapCase{"DiAndRsAreOneSignal", "DI=LA9,RS=LA10", "the channel map gives DI twice"},
        BadMapCase{"EmptyItem", "D0=LA0,,D1=LA1",
                   "the channel map has an empty item (two commas in a row, or one at an end)"},
        BadMapCase{"TrailingComma", "D0=LA0,",
                   "the channel map has an empty item (two commas in a row, or one at an end)"}),
    [](const auto& row) { return row.param.name; });

// Channel i gets index i and the i-th name, so a channel's index is its position in the list.
std::vector<CaptureChannel> Channels(const std::vector<std::string>& names) {
    std::vector<CaptureChannel> channels;
    for (std::size_t i = 0; i < names.size(); ++i) {
        channels.push_back({static_cast<unsigned>(i), names[i]});
    }
    return channels;
}

// The channel index found for each signal, D0-D7, E, DI, CS1, CS2, RW.
std::vector<unsigned> Indexes(const std::array<CaptureChannel, BusSignalCount>& resolved) {
    // The vector follows the resolved array's order; a signal left without a channel appears as
    // CaptureChannel::None.
    std::vector<unsigned> indexes;
    for (const CaptureChannel& channel : resolved) {
        indexes.push_back(channel.index);
    }
    return indexes;
}

// The names are reversed and in mixed case, yet each signal finds its channel: D0 is at 12 and CS2
// at 1. CLK at 0 is left unused, and RW, which no channel carries, resolves to None instead of
// failing.
TEST(ResolveChannels, FindsEachSignalByItsOwnNameInAnyCase) {
    const auto capture =
        Channels({"CLK", "cs2", "Cs1", "di", "e", "d7", "d6", "d5", "d4", "d3", "d2", "d1", "d0"});
    EXPECT_EQ(Indexes(ResolveChannels(capture, {})),
              (std::vector<unsigned>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, CaptureChannel::None}));
}

// Slot 12 of the resolved array is RW. Without a map, the channel named "rw" is taken. Once the
// map names RW, an absent channel throws like any other signal's; only the start of the message is
// checked.
TEST(ResolveChannels, TakesRWWhenAChannelCarriesItAndRefusesOneMappedToNone) {
    const auto capture =
        Channels({"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "E", "DI", "CS1", "CS2", "rw"});
    EXPECT_EQ(ResolveChannels(capture, {})[12].index, 12u);
    EXPECT_EQ(ResolveChannels(capture, {})[12].name, "rw");
    try {
        ResolveChannels(capture, ParseChannelMap("RW=LA12"));
        FAIL() << "a mapped R/W without its channel was taken";
    } catch (const CaptureError& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("no channel carries RW: none is named 'LA12'"))
            << error.what();
    }
}

// Slot 9 is DI. With only "RS" present, that channel is taken. Once "DI" is added at index 12, it
// wins even though RS comes first in the list.
TEST(ResolveChannels, TakesRsForDiOnlyWhenNoChannelIsNamedDi) {
    const std::vector<std::string> names{"D0", "D1", "D2", "D3", "D4",  "D5",
                                         "D6", "D7", "E",  "RS", "CS1", "CS2"};
    EXPECT_EQ(ResolveChannels(Channels(names), {})[9].name, "RS");
    std::vector<std::string> both = names;
    both.push_back("DI");
    EXPECT_EQ(ResolveChannels(Channels(both), {})[9].index, 12u);
}

// Mapped names match in any case ("la8" finds "LA8"). Mapped signals take channels 8-11 even
// though channels named E, DI, CS1 and CS2 exist at 12-15.
TEST(ResolveChannels, TakesTheMappedChannelsAndTheOthersByName) {
    const auto capture = Channels({"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "LA8", "LA9", "LA10",
                                   "LA11", "E", "DI", "CS1", "CS2"});
    const ChannelMap map = ParseChannelMap("E=la8,DI=LA9,CS1=LA10,CS2=LA11");
    EXPECT_EQ(Indexes(ResolveChannels(capture, map)),
              (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, CaptureChannel::None}));
}

// "e" at 0 and "E" at 1 differ only in case; the exact match decides, so E resolves to 1 and no
// ambiguity is raised.
TEST(ResolveChannels, PrefersTheExactNameToOneInAnotherCase) {
    const auto capture =
        Channels({"e", "E", "D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "DI", "CS1", "CS2"});
    EXPECT_EQ(ResolveChannels(capture, {})[8].index, 1u);
}

// ch0, ch1, ...
std::vector<std::string> Numbered(std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        names.push_back("ch" + std::to_string(i));
    }
    return names;
}

// The capture's channel names in order, the map text, and the exact message the failure must
// carry.
struct MissingCase {
    std::string name;
    std::vector<std::string> channels;
    std::string map;
    std::string message;
};

void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.name;
}

class UnresolvedChannelTest : public ::testing::TestWithParam<MissingCase> {};

TEST_P(UnresolvedChannelTest, NamesTheSignalAndTheCapturesChannels) {
    try {
        // Parsing sits inside the try as well, so a map the parser refused would also be caught,
        // and its message would be compared against the expected one.
        ResolveChannels(Channels(GetParam().channels), ParseChannelMap(GetParam().map));
        FAIL() << "resolved";
    } catch (const CaptureError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
}

// Each message lists the capture's channels, or says that it has none. For 100000 channels, only
// the first 16 are listed, then "and 99984 more" (100000 − 16). Names that differ only in case ask
// for the exact name. Identical names list their indexes and point to header=false.
INSTANTIATE_TEST_SUITE_P(
    Channels, UnresolvedChannelTest,
    ::testing::Values(
        MissingCase{
            "NoChipSelect2",
            {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "E", "DI", "CS1"},
            "",
            "no channel carries CS2: none is named 'CS2' (its channels: D0, D1, D2, D3, D4, D5, D6, D7, "
            "E, DI, CS1); map one with CS2=NAME"},
        MissingCase{
            "NeitherDiNorRs",
            {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "E", "CS1", "CS2"},
            "",
            "no channel carries DI: none is named 'DI' or 'RS' (its channels: D0, D1, D2, D3, D4, D5, "
            "D6, D7, E, CS1, CS2); map one with DI=NAME"},
        MissingCase{
            "MappedNameAbsent",
            {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "E", "DI", "CS1", "CS2"},
            "E=LA8",
            "no channel carries E: none is named 'LA8' (its channels: D0, D1, D2, D3, D4, D5, D6, D7, E, "
            "DI, CS1, CS2); map one with E=NAME"},
        MissingCase{
            "NoLogicChannels",
            {},
            "",
            "no channel carries D0: none is named 'D0' (it has no logic channels); map one with D0=NAME"},
        MissingCase{
            "AmbiguousCase",
            {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "Enable", "ENABLE", "DI", "CS1", "CS2"},
            "E=enable",
            "the channel for E is ambiguous: both 'Enable' and 'ENABLE' answer to 'enable'; map it by its "
            "exact name"},
        // sigrok-cli's CSV export names every channel "logic".
        MissingCase{
            "SameNameTwelveTimes", std::vector<std::string>(12, "logic"), "D0=logic,D1=logic",
            "the channel for D0 is ambiguous: 12 channels are named 'logic' (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, "
            "10, 11); give them names of their own (a CSV capture read with header=false has its "
            "channels numbered)"},
        MissingCase{
            "SameNameAsTheSignal",
            {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "E", "DI", "CS1", "CS2", "E"},
            "",
            "the channel for E is ambiguous: 2 channels are named 'E' (8, 12); give them names of their "
            "own (a CSV capture read with header=false has its channels numbered)"},
        MissingCase{"ThousandsOfChannels", Numbered(100000), "",
                    "no channel carries D0: none is named 'D0' (its channels: ch0, ch1, ch2, ch3, ch4, ch5, "
                    "ch6, ch7, ch8, ch9, ch10, ch11, ch12, ch13, ch14, ch15 and 99984 more); map one with "
                    "D0=NAME"}),
    [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace lcd::testing
