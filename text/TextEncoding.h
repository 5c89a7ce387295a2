// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace lcd {

// The byte ToSmallFontText puts in place of a character the small font cannot draw (ASCII SUB). It lies
// outside 32-127, so the text routines draw SmallFontPlaceholder for it, and it is not zero, so it never
// ends the text.
inline constexpr char SmallFontPlaceholderCode = 0x1A;

// The codes whose small-font glyphs are arrows (the table's last two, where ASCII has tilde and DEL).
inline constexpr char SmallFontRightArrowCode = 0x7E;
inline constexpr char SmallFontLeftArrowCode = 0x7F;

// From one UTF-8 line of the memo to the bytes the text routines draw, one byte per character and at most
// MaxTextLength of them. In both fonts: a byte that is not part of well-formed UTF-8 counts as one
// character and becomes '?'; the byte order mark (U+FEFF), which is invisible, is dropped; a TAB becomes
// one space; a control character (U+0000-U+001F, DEL, U+0080-U+009F) is not text, so it shows as the
// font's unknown character rather than as the pictograph code page 437 puts at its byte.

// Each character becomes its code page 437 byte, so accented letters, box-drawing pieces, shades,
// signs such as the degree sign and the pictographs of bytes 1-31 and 127 (smiling face, card suits,
// arrows, house, each from its own Unicode character) show as themselves in the large font; a character
// code page 437 lacks, and a control character, becomes '?'. Throws std::runtime_error if the system's
// character conversion has no IBM437.
std::string ToLargeFontText(std::string_view utf8);

// Characters 32-125 stay as they are, and the arrows U+2192 and U+2190 become the codes of the font's
// arrow glyphs; any other character, the tilde (whose code holds an arrow) and control characters
// included, becomes SmallFontPlaceholderCode.
std::string ToSmallFontText(std::string_view utf8);

// The characters of one UTF-8 line, for a font drawn from a font file: each as its code point, a byte that
// is not part of well-formed UTF-8 as U+FFFD (the replacement character), a TAB as a space; the byte order
// mark is dropped. Nothing else is cut: a font file's line ends at the display's right edge.
std::u32string ToCodePoints(std::string_view utf8);

// The start of a line that holds every character the text routines draw of it: the line itself when it
// has at most MaxTextLength characters (counted as the two conversions count them: a byte order mark takes
// no place, a stray byte one), otherwise its first MaxTextLength.
std::string_view DrawnPart(std::string_view utf8);

}  // namespace lcd
