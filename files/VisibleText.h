// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace lcd {

// The text as a message can show it without a terminal or a message box acting on it, every byte still
// accounted for:
// - each C0 control character and DEL as its Unicode control picture (U+2400-U+241F, U+2421, so "\r" is
//   "␍" and ESC "␛"): a NUL would otherwise end the message wherever it is read as a C string, and a
//   carriage return or an escape sequence would rewrite the line it is shown on;
// - each C1 control, each bidirectional formatting character and the line and paragraph separators as
//   \uXXXX: a terminal may take U+009B as the start of an escape sequence, and U+202E makes the rest of a
//   name read backwards;
// - each byte that is not part of well-formed UTF-8 as \xNN (two upper-case hex digits), so the message
//   stays valid UTF-8 and still tells which byte the name holds;
// everything else unchanged. A backslash already in the text is left as it is.
std::string VisibleText(std::string_view text);

}  // namespace lcd
