// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "OutsideProgram.h"

namespace lcd::testing {

// Whether Debian's sigrok-cli can be started; a test that needs it fails naming the package otherwise.
inline ::testing::AssertionResult SigrokCliInstalled() {
    return ProgramInstalled("sigrok-cli", "sigrok-cli");
}

// Runs sigrok-cli with these arguments (already quoted for the shell) and the decoders of decoderFolder
// (by default the repository's) ahead of any installed ones; returns what it printed, standard error
// after standard output. Debian's sigrok-cli 0.7.2 may abort in Python's finalisation after its output is
// complete (a reference-count fault in libsigrokdecode), so its output is line-buffered and that abort is
// taken as a normal end.
inline std::string RunSigrokCli(const std::string& arguments,
                                const std::string& decoderFolder = LCD_SIGROK_DECODERS) {
    const std::string command =
        "SIGROKDECODE_DIR='" + decoderFolder + "' stdbuf -oL sigrok-cli " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot start: " << command;
        return "";
    }
    std::string output;
    char buffer[65536];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, count);
    }
    const int status = ::pclose(pipe);
    const bool finished =
        WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 128 + SIGABRT);
    const bool aborted = WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT;
    EXPECT_TRUE(finished || aborted) << command << "\nended with status " << status << ":\n" << output;
    return output;
}

// One annotation as sigrok-cli prints it with --protocol-decoder-samplenum: "120-480 ks0108-1: left: ...".
struct Annotation {
    long start;
    long end;
    std::string text;
};

// The annotations of one decoder instance ("ks0108-1") in sigrok-cli's output, in order; other lines are
// skipped.
inline std::vector<Annotation> DecoderAnnotations(const std::string& output, const std::string& instance) {
    const std::string marker = " " + instance + ": ";
    std::vector<Annotation> annotations;
    std::size_t lineStart = 0;
    while (lineStart < output.size()) {
        std::size_t lineEnd = output.find('\n', lineStart);
        if (lineEnd == std::string::npos) {
            lineEnd = output.size();
        }
        const std::string line = output.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        const std::size_t at = line.find(marker);
        long start = 0;
        long end = 0;
        if (at != std::string::npos && std::sscanf(line.c_str(), "%ld-%ld", &start, &end) == 2) {
            annotations.push_back({start, end, line.substr(at + marker.size())});
        }
    }
    return annotations;
}

// The annotations of the first ks0108 decoder.
inline std::vector<Annotation> Ks0108Annotations(const std::string& output) {
    return DecoderAnnotations(output, "ks0108-1");
}

inline std::vector<std::string> Texts(const std::vector<Annotation>& annotations) {
    std::vector<std::string> texts;
    for (const Annotation& annotation : annotations) {
        texts.push_back(annotation.text);
    }
    return texts;
}

}  // namespace lcd::testing
