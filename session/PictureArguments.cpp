// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureArguments.h"

#include <algorithm>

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

std::string CheckFiles(std::string_view command, const std::vector<std::string>& files, std::size_t count,
                       std::string_view wanted) {
    const bool anEmptyName =
        std::any_of(files.begin(), files.end(), [](const std::string& file) { return file.empty(); });
    if (files.size() < count || anEmptyName) {
        return std::string(command) + " needs " + std::string(wanted);
    }
    if (files.size() > count) {
        return std::string(command) + " takes " + std::string(wanted) + ", but got '" +
               VisibleText(files[count]) + "' too";
    }
    return {};
}

}  // namespace lcd
