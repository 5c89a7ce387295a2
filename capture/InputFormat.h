// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lcd {

// A libsigrok input format named by hand, as sigrok-cli's -I takes it: "csv:samplerate=1M:header=true".
// Needed for the formats libsigrok cannot tell by a file's content (csv, binary, raw_analog).
struct InputFormat {
    std::string id;
    std::vector<std::pair<std::string, std::string>> options;  // as written, in order

    friend bool operator==(const InputFormat&, const InputFormat&) = default;
};

// Throws CaptureError for an empty id, an option without '=' or with an empty key, or a key given twice.
InputFormat ParseInputFormat(std::string_view text);

}  // namespace lcd
