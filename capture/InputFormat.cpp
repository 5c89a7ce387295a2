// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputFormat.h"

#include <algorithm>

#include "capture/CaptureError.h"

namespace lcd {

// Reads "id:key=value:...", e.g. "csv:header=false" gives id csv with the option header=false.
// Every colon splits, so no value can hold one; a value may be empty, keys must be unique, and
// options keep their order.
InputFormat ParseInputFormat(std::string_view text) {
    InputFormat format;
    std::size_t colon = std::min(text.find(':'), text.size());
    format.id = std::string(text.substr(0, colon));
    if (format.id.empty()) {
        throw CaptureError("the input format '" + std::string(text) + "' names no format");
    }
    while (colon < text.size()) {
        const std::size_t start = colon + 1;
        colon = std::min(text.find(':', start), text.size());
        const std::string_view option = text.substr(start, colon - start);
        const std::size_t equals = option.find('=');
        // An empty option, from "::" or a trailing colon, has no '=' and is refused, as is a key
        // left empty.
        if (equals == std::string_view::npos || equals == 0) {
            throw CaptureError("the input format option '" + std::string(option) + "' is not KEY=VALUE");
        }
        std::string key(option.substr(0, equals));
        for (const auto& [given, value] : format.options) {
            if (given == key) {
                throw CaptureError("the input format gives the option '" + key + "' twice");
            }
        }
        format.options.emplace_back(std::move(key), std::string(option.substr(equals + 1)));
    }
    return format;
}

}  // namespace lcd
