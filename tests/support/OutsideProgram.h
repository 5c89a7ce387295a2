// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace lcd::testing {

// Whether a program of that name is on PATH, found as the shell would find it.
inline bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// What a test that opens our files with another program says when that program is missing: it fails,
// naming the Debian package to install, rather than skipping or crashing.
inline std::string MissingProgram(const std::string& program, const std::string& debianPackage) {
    return program + " is missing: install Debian's package " + debianPackage +
           " (scripts/ensure-packages.sh test installs it)";
}

// For a test that needs a program from Debian's archive: fails, naming the package, when it is missing.
inline ::testing::AssertionResult ProgramInstalled(const std::string& program,
                                                   const std::string& debianPackage) {
    if (OnPath(program)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << MissingProgram(program, debianPackage);
}

}  // namespace lcd::testing
