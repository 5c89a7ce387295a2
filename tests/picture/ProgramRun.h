// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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

}  // namespace lcd::testing
