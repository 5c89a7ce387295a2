#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace lcd::testing {

struct ProgramRun {
    int status = -1;
    std::string output;  // standard output; standard error goes to the test's own
};

// A path as one word for the shell (the scratch folders hold no quotes).
inline std::string ShellQuoted(const std::string& path) {
    return "'" + path + "'";
}

// Runs a shell command and keeps what it printed.
inline ProgramRun RunProgram(const std::string& command) {
    ProgramRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 4096> chunk{};
    std::size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
        run.output.append(chunk.data(), got);
    }
    run.status = ::pclose(pipe);
    return run;
}

// For a test that needs a program from Debian's archive: fails, naming the package, when it is missing.
inline ::testing::AssertionResult ProgramInstalled(const std::string& program, const std::string& package) {
    if (RunProgram("command -v " + program + " >/dev/null 2>&1").status == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << program << " is missing: install the Debian package " << package
                                         << " (scripts/ensure-packages.sh test does)";
}

}  // namespace lcd::testing
