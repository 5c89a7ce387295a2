// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ScratchDirectory.h"
#include "files/SaveFile.h"

namespace lcd::testing {

namespace fs = std::filesystem;

inline std::string Read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every name in the folder, sorted, so a test sees any file a save left behind, hidden ones included.
inline std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The save's error text, or "" when the save succeeded.
inline std::string SaveMessage(const std::string& path, std::string_view content,
                               Temporary temporary = Temporary::NamelessWhereSupported) {
    try {
        SaveFileAtomically(path, content, temporary);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

inline struct stat StatusOf(const fs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        throw std::runtime_error("cannot stat " + path.string());
    }
    return status;
}

inline unsigned ModeOf(const fs::path& path) {
    return StatusOf(path).st_mode & 07777;
}

inline std::string TemporaryName(const ::testing::TestParamInfo<Temporary>& row) {
    return row.param == Temporary::Named ? "Named" : "Nameless";
}

// Both ways of holding the content, for what must not depend on which one a file system allows.
inline const auto BothTemporaries = ::testing::Values(Temporary::NamelessWhereSupported, Temporary::Named);

// A folder of its own for a save test, with the kind of temporary file as the test's parameter.
class SaveTest : public ::testing::TestWithParam<Temporary> {
  protected:
    std::string Message(const std::string& path, std::string_view content) const {
        return SaveMessage(path, content, GetParam());
    }

    ScratchDirectory scratch;
    const fs::path folder = scratch.Root();
};

}  // namespace lcd::testing
