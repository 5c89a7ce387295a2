// SPDX-License-Identifier: GPL-3.0-or-later
#include "PortAdvice.h"

#include <cctype>

namespace lcd {

// Only the first byte changes, passed through unsigned char so toupper never sees a negative
// value; empty text stays empty.
std::string AsSentence(std::string_view text) {
    std::string sentence(text);
    if (!sentence.empty()) {
        sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    }
    return sentence;
}

}  // namespace lcd
