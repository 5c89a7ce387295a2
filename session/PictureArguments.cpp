// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureArguments.h"

namespace lcd {

std::string ParseThreshold(std::string_view value, int& threshold) {
    const std::optional<unsigned> parsed = WholeNumber(value);
    if (!parsed || *parsed > 255) {
        return "--threshold needs a whole number from 0 to 255, not '" + VisibleText(std::string(value)) +
               "'";
    }
    threshold = static_cast<int>(*parsed);
    return {};
}

}  // namespace lcd
