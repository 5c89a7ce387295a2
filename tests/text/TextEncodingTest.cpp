// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/TextEncoding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "TextBusEvents.h"
#include "text/TextOutput.h"

namespace lcd::testing {
namespace {

using ::testing::ElementsAre;

// One conversion case, shared by LargeFontText and SmallFontText: the UTF-8 input and the exact
// byte string the converter must return.
struct ConversionRow {
    const char* name;
    std::string utf8;
    std::string expected;
};

// gtest prints the parameter of a failing test; printing only the name keeps raw bytes such as
// 0xE2 0x94 out of the report.
std::ostream& operator<<(std::ostream& out, const ConversionRow& row) {
    return out << row.name;
}

// Name generator for every instantiation in this file. A name may repeat across instantiations,
// because gtest prefixes each one with its instantiation name, but it must not repeat within one
// list.
std::string RowName(const ::testing::TestParamInfo<ConversionRow>& info) {
    return info.param.name;
}

class LargeFontText : public ::testing::TestWithParam<ConversionRow> {};

// A decoded character becomes one code page 437 byte or one '?'. Malformed input gives one '?' per
// byte it cannot use, as the Overlong, TruncatedSequence and Surrogate rows show: "\xED\xA0\x80"
// yields three.
TEST_P(LargeFontText, EachCharacterBecomesItsCodePage437ByteOrOneQuestionMark) {
    EXPECT_EQ(ToLargeFontText(GetParam().utf8), GetParam().expected);
}

// Hex escapes are split into separate literals wherever a hex-looking letter follows, because
// "\xF8C" would parse as the single escape \xF8C. The NullCharacter input is built with an
// explicit length of 3, since a std::string made from the literal alone would stop at the zero.
// TruncatedBeforeAscii shows that the 'A' after a cut sequence is still read as 'A', not taken as
// a continuation byte.
INSTANTIATE_TEST_SUITE_P(
    Characters, LargeFontText,
    ::testing::Values(
        ConversionRow{"Ascii", "Memo1 ~", "Memo1 ~"}, ConversionRow{"EAcute", "\u00E9", "\x82"},
        ConversionRow{"Degree", "\u00B0", "\xF8"}, ConversionRow{"OneHalf", "\u00BD", "\xAB"},
        ConversionRow{"MediumShade", "\u2592", "\xB1"}, ConversionRow{"BoxHorizontal", "\u2500", "\xC4"},
        ConversionRow{"Mixed", "21\u00B0C \u00BD",
                      "21\xF8"
                      "C \xAB"},
        ConversionRow{"Emoji", "\U0001F600", "?"}, ConversionRow{"Cjk", "\u4E2D", "?"},
        ConversionRow{"UnmappableBetweenMappable", "\u00E9\u20AC\u00E9", "\x82?\x82"},
        // A zero byte would end the text there and then.
        ConversionRow{"NullCharacter", std::string("a\0b", 3), "a?b"},
        ConversionRow{"StrayContinuationByte", "a\x80z", "a?z"},
        ConversionRow{"InvalidLeadByte", "\xFF", "?"}, ConversionRow{"TruncatedSequence", "\xE2\x94", "??"},
        ConversionRow{"TruncatedBeforeAscii",
                      "\xE2\x94"
                      "A",
                      "??A"},
        ConversionRow{"Overlong", "\xC0\xAF", "??"}, ConversionRow{"Surrogate", "\xED\xA0\x80", "???"}),
    RowName);

// The pictographs code page 437 shows for bytes 1-31 and 127, copied by hand from the code page 437
// chart, one row a byte, so that a swapped or shifted entry of the table fails its row.
INSTANTIATE_TEST_SUITE_P(
    Pictographs, LargeFontText,
    ::testing::Values(
        ConversionRow{"SmilingFace", "☺", "\x01"}, ConversionRow{"BlackSmilingFace", "☻", "\x02"},
        ConversionRow{"Heart", "♥", "\x03"}, ConversionRow{"Diamond", "♦", "\x04"},
        ConversionRow{"Club", "♣", "\x05"}, ConversionRow{"Spade", "♠", "\x06"},
        ConversionRow{"Bullet", "•", "\x07"}, ConversionRow{"InverseBullet", "◘", "\x08"},
        ConversionRow{"WhiteCircle", "○", "\x09"}, ConversionRow{"InverseWhiteCircle", "◙", "\x0A"},
        ConversionRow{"MaleSign", "♂", "\x0B"}, ConversionRow{"FemaleSign", "♀", "\x0C"},
        ConversionRow{"EighthNote", "♪", "\x0D"}, ConversionRow{"BeamedEighthNotes", "♫", "\x0E"},
        ConversionRow{"SunWithRays", "☼", "\x0F"}, ConversionRow{"RightPointer", "►", "\x10"},
        ConversionRow{"LeftPointer", "◄", "\x11"}, ConversionRow{"UpDownArrow", "↕", "\x12"},
        ConversionRow{"DoubleExclamation", "‼", "\x13"}, ConversionRow{"Pilcrow", "¶", "\x14"},
        ConversionRow{"Section", "§", "\x15"}, ConversionRow{"BlackRectangle", "▬", "\x16"},
        ConversionRow{"UpDownArrowWithBase", "↨", "\x17"}, ConversionRow{"UpArrow", "↑", "\x18"},
        ConversionRow{"DownArrow", "↓", "\x19"}, ConversionRow{"RightArrow", "→", "\x1A"},
        ConversionRow{"LeftArrow", "←", "\x1B"}, ConversionRow{"RightAngle", "∟", "\x1C"},
        ConversionRow{"LeftRightArrow", "↔", "\x1D"}, ConversionRow{"UpTriangle", "▲", "\x1E"},
        ConversionRow{"DownTriangle", "▼", "\x1F"}, ConversionRow{"House", "⌂", "\x7F"},
        ConversionRow{"AmongText", "A♥B↑",
                      "A\x03"
                      "B\x18"}),
    RowName);

// What no font should draw as a glyph of its own: the byte order mark an editor puts first is invisible,
// a TAB is a space, and a control character is not the pictograph code page 437 has at its byte.
INSTANTIATE_TEST_SUITE_P(ControlsAndInvisibles, LargeFontText,
                         ::testing::Values(ConversionRow{"ByteOrderMarkFirst", "\xEF\xBB\xBFHi", "Hi"},
                                           ConversionRow{"ByteOrderMarkInside", "a\uFEFFb", "ab"},
                                           ConversionRow{"TabIsASpace", "a\tb", "a b"},
                                           ConversionRow{"EscapeIsNotALeftArrow", "\x1B[2K", "?[2K"},
                                           ConversionRow{"DeleteIsNotAHouse", "x\x7F", "x?"},
                                           ConversionRow{"CarriageReturnIsNotANote", "a\r", "a?"},
                                           ConversionRow{"BellIsNotABullet", "\x07", "?"},
                                           ConversionRow{"C1NextLine", "\u0085", "?"},
                                           ConversionRow{"NoBreakSpaceStaysText", "\u00A0", "\xFF"}),
                         RowName);

// Fixture for ToSmallFontText, sharing ConversionRow and RowName with the large font.
class SmallFontText : public ::testing::TestWithParam<ConversionRow> {};

// The rows show two placeholders. A well-formed character the 5x7 font lacks becomes 0x1A, while a
// byte that is not valid UTF-8 becomes '?', as the InvalidByte row shows.
TEST_P(SmallFontText, CodesThe5x7FontHasStayAndEveryOtherCharacterBecomesThePlaceholder) {
    EXPECT_EQ(ToSmallFontText(GetParam().utf8), GetParam().expected);
}

// " }" holds the first and last codes, 0x20 and 0x7D, that pass through unchanged. The Escape,
// NullCharacter and C1NextLine rows show that C0 controls, zero and C1 controls all turn into
// 0x1A.
INSTANTIATE_TEST_SUITE_P(Characters, SmallFontText,
                         ::testing::Values(ConversionRow{"PrintableRangeEnds", " }", " }"},
                                           // The table's glyphs at 0x7E and 0x7F are arrows, so the arrows
                                           // take those codes and the tilde and DEL have nothing to show.
                                           ConversionRow{"RightArrow", "\u2192", "\x7E"},
                                           ConversionRow{"LeftArrow", "\u2190", "\x7F"},
                                           ConversionRow{"TildeHasNoGlyph", "~", "\x1A"},
                                           ConversionRow{"Delete", "\x7F", "\x1A"},
                                           ConversionRow{"TabIsASpace", "a\tb", "a b"},
                                           ConversionRow{"ByteOrderMarkDropped", "\uFEFFok", "ok"},
                                           ConversionRow{"Escape", "\x1B", "\x1A"},
                                           ConversionRow{"C1NextLine", "\u0085", "\x1A"},
                                           ConversionRow{"EAcute", "\u00E9", "\x1A"},
                                           ConversionRow{"Emoji", "x\U0001F600", "x\x1A"},
                                           ConversionRow{"NullCharacter", std::string("\0", 1), "\x1A"},
                                           ConversionRow{"InvalidByte", "\xFF", "?"}),
                         RowName);

// The cut counts converted characters: 300 ASCII characters keep 255.
TEST(TextConversion, LinesAreCutAt255Characters) {
    EXPECT_EQ(ToSmallFontText(std::string(300, 'x')), std::string(255, 'x'));
    EXPECT_EQ(ToLargeFontText(std::string(300, 'x')), std::string(255, 'x'));

    // 300 two-byte é make 600 input bytes, yet the result is 255 bytes, one per character, so the
    // limit is not on input bytes.
    std::string accented;
    for (int i = 0; i < 300; ++i) {
        accented += "\u00E9";
    }
    EXPECT_EQ(ToLargeFontText(accented), std::string(255, '\x82'));
    // The small font lacks é, so each one becomes the placeholder, again 255 of them.
    EXPECT_EQ(ToSmallFontText(accented), std::string(255, SmallFontPlaceholderCode));

    // A dropped byte order mark takes none of the 255.
    EXPECT_EQ(ToLargeFontText("\uFEFF" + std::string(300, 'x')), std::string(255, 'x'));
    EXPECT_EQ(ToSmallFontText("\uFEFF" + std::string(300, 'x')), std::string(255, 'x'));
}

// What a line holds of what the text routines draw: everything up to its 255th character, whole
// characters only, a byte order mark taking no place and a stray byte one.
TEST(TextConversion, TheDrawnPartEndsAfterThe255thCharacter) {
    // Its two bytes let a row check that the cut never splits a character.
    const std::string e = "\u00E9";  // two bytes
    const std::string bom = "\uFEFF";
    struct Row {
        std::string line;
        std::string drawn;
    };
    // In the third row, 254 'x' then é make é the 255th character, so the drawn part ends after
    // é's second byte and "yz" is dropped. With the byte order mark first, its three bytes stay in
    // the prefix but count for nothing, so 255 'x' follow. Of two stray 0xFF after 254 'x', the
    // first is the 255th character and is kept.
    const Row rows[] = {
        {std::string(255, 'x'), std::string(255, 'x')},
        {std::string(256, 'x'), std::string(255, 'x')},
        {std::string(254, 'x') + e + "yz", std::string(254, 'x') + e},
        {bom + std::string(300, 'x'), bom + std::string(255, 'x')},
        {std::string(254, 'x') + "\xFF\xFF", std::string(254, 'x') + "\xFF"},
        {"short", "short"},
    };
    // DrawnPart returns a prefix of the raw UTF-8 line, not converted text; the byte order mark
    // row keeps the mark's bytes.
    for (const Row& row : rows) {
        // The size identifies the failing row without printing a 300-character line.
        EXPECT_EQ(DrawnPart(row.line), row.drawn) << row.line.size();
    }
}

// ToSmallFontText turns é into the placeholder code. Drawing it at cell 0, page 0 gives the four
// address instructions and then five column bytes, the same hollow box TextOutputTest.cpp expects
// from PrintLCDChar for codes outside the table. PrintLCDTextAt sends no blank sixth column.
TEST(TextConversion, SmallFontPlaceholderIsDrawnAsAHollowBox) {
    RecordedBus rec;
    PrintLCDTextAt(rec.bus, 0, 0, ToSmallFontText("\u00E9"));
    const auto L = DisplayHalf::Left;
    EXPECT_THAT(Events(rec),
                ElementsAre(Instruction(L, 0x40), Instruction(DisplayHalf::Right, 0x40), Instruction(L, 0xB8),
                            Instruction(DisplayHalf::Right, 0xB8), Data(L, 0x7F), Data(L, 0x41),
                            Data(L, 0x41), Data(L, 0x41), Data(L, 0x7F)));
}

}  // namespace
}  // namespace lcd::testing
