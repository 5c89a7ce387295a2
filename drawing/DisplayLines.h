#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

#include "TextOutput.h"
#include "display/PageBuffer.h"

namespace lcd {

// Write Text puts one line of text on each page, so the display takes this many lines and never draws more.
inline constexpr std::size_t DisplayTextLines = DisplayPages;

// The most UTF-8 bytes of one line that can reach the display: MaxTextLength characters of at most four
// bytes each.
inline constexpr std::size_t MaxLineBytes = 4 * MaxTextLength;

// The start of a UTF-8 line that holds all the text routines can draw of it: the line itself when it has
// at most MaxLineBytes bytes, otherwise its first MaxLineBytes bytes less a character cut in two there.
std::string_view DrawablePart(std::string_view utf8Line);

// Reads one line as std::getline does (a "\r\n" ending counts as "\n"), keeping only its DrawablePart: the
// rest of a longer line is read past without being held, so a line of any length costs MaxLineBytes of
// memory. False, with the line empty, when the input had no line left.
bool ReadDisplayLine(std::istream& input, std::string& line);

}  // namespace lcd
