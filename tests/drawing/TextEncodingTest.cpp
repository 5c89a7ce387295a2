/*
 * Checks the conversions of UTF-8 text into the byte codes the two display fonts draw. Each row
 * names an input and the exact bytes expected, and the rows feed parameterized suites. The large
 * font keeps code page 437 bytes. The small font keeps printable ASCII and the DEL code and swaps
 * every other character for its placeholder. Two plain tests check the 255-character cut, and
 * check that the placeholder reaches the bus as a drawn glyph, recorded through RecordedBus.
 */
#include "drawing/TextEncoding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "TextBusEvents.h"
#include "drawing/TextOutput.h"

namespace lcd::testing {
namespace {

using ::testing::ElementsAre;

struct ConversionRow {
    const char* name;
    std::string utf8;
    std::string expected;
};

// Each row's name becomes its test's name, so the names must be unique and made only of letters,
// digits and underscores.
std::string RowName(const ::testing::TestParamInfo<ConversionRow>& info) {
    return info.param.name;
}

class LargeFontText : public ::testing::TestWithParam<ConversionRow> {};

TEST_P(LargeFontText, EachCharacterBecomesItsCodePage437ByteOrOneQuestionMark) {
    EXPECT_EQ(ToLargeFontText(GetParam().utf8), GetParam().expected);
}

// A valid character with no code page 437 byte gives one question mark, however many bytes it
// spans. Malformed input gives one question mark per bad byte: the overlong pair gives two and the
// three-byte surrogate gives three. Literals are split where a hex escape is followed by a letter
// such as C or A, which would otherwise join the escape.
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

class SmallFontText : public ::testing::TestWithParam<ConversionRow> {};

TEST_P(SmallFontText, CodesThe5x7FontHasStayAndEveryOtherCharacterBecomesThePlaceholder) {
    EXPECT_EQ(ToSmallFontText(GetParam().utf8), GetParam().expected);
}

// Here a valid but undrawable character, tab and NUL included, becomes SmallFontPlaceholderCode,
// while a malformed byte still becomes a question mark.
INSTANTIATE_TEST_SUITE_P(Characters, SmallFontText,
                         ::testing::Values(ConversionRow{"PrintableRangeEnds", " ~\x7F", " ~\x7F"},
                                           ConversionRow{"Tab", "a\tb",
                                                         "a\x1A"
                                                         "b"},
                                           ConversionRow{"EAcute", "\u00E9", "\x1A"},
                                           ConversionRow{"Emoji", "x\U0001F600", "x\x1A"},
                                           ConversionRow{"NullCharacter", std::string("\0", 1), "\x1A"},
                                           ConversionRow{"InvalidByte", "\xFF", "?"}),
                         RowName);

// The cut counts output codes, not input bytes: 300 two-byte é characters, 600 bytes in all, come
// out as 255 codes in either font.
TEST(TextConversion, LinesAreCutAt255Characters) {
    EXPECT_EQ(ToSmallFontText(std::string(300, 'x')), std::string(255, 'x'));
    EXPECT_EQ(ToLargeFontText(std::string(300, 'x')), std::string(255, 'x'));

    std::string accented;
    for (int i = 0; i < 300; ++i) {
        accented += "\u00E9";
    }
    EXPECT_EQ(ToLargeFontText(accented), std::string(255, '\x82'));
    EXPECT_EQ(ToSmallFontText(accented), std::string(255, SmallFontPlaceholderCode));
}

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
