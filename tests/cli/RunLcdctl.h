// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// The test process's own environment; passing it to posix_spawn gives the child the same variables
// as the test.
extern char** environ;

namespace lcd::testing {

// The built lcdctl, named by the build.
inline const std::string LcdctlPath = LCDCTL_PATH;

// The status stays -1 until WaitFor fills it in, and out and err hold everything the child wrote
// to its standard output and error.
struct ProgramResult {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

// Reads the whole file in binary mode, so the bytes come back with no newline translation.
inline std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline int StatusOf(int waitStatus) {
    // Keeps the shell's convention: a normal exit passes its code through unchanged, while a child
    // killed by signal 9 gives 128 + 9 = 137.
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

// Starts a program with its standard streams on the given files; returns its process id.
inline pid_t Spawn(const std::vector<std::string>& command, const std::string& inPath,
                   const std::string& outPath, const std::string& errPath) {
    // These actions run in the child before the program starts: standard input is opened
    // read-only, and standard output and error are created or truncated with mode 0600.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<char*> argv;
    for (const std::string& word : command) {
        // posix_spawn wants char* words; the pointers stay valid only as long as `command` lives,
        // which covers the whole call.
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The first word is used as a path with no PATH search, so `command` must not be empty. A
    // failure comes back as an error number in the return value.
    const int error = posix_spawn(&pid, command.front().c_str(), &files, nullptr, argv.data(), environ);
    // The file actions are released on both outcomes, before any throw.
    posix_spawn_file_actions_destroy(&files);
    if (error != 0) {
        throw std::runtime_error("cannot start " + command.front());
    }
    return pid;
}

inline int WaitFor(pid_t pid) {
    int waitStatus = 0;
    // Blocks until this child ends; any return other than its pid is treated as failure.
    if (waitpid(pid, &waitStatus, 0) != pid) {
        throw std::runtime_error("waitpid failed");
    }
    return StatusOf(waitStatus);
}

// Runs a program to its end in `folder` (which must exist), feeding it `input`.
inline ProgramResult RunProgram(const std::vector<std::string>& command, const std::string& folder,
                                const std::string& input = "") {
    // The names are fixed within `folder`, so two runs in the same folder at once would use the
    // same files.
    const std::string inPath = folder + "/.stdin";
    const std::string outPath = folder + "/.stdout";
    const std::string errPath = folder + "/.stderr";
    // The temporary stream closes at the end of this statement, so all of the input is on disk
    // before the child starts.
    std::ofstream(inPath, std::ios::binary) << input;
    ProgramResult result;
    result.status = WaitFor(Spawn(command, inPath, outPath, errPath));
    // Read only after WaitFor returns, so the child has finished writing both files.
    result.out = FileText(outPath);
    result.err = FileText(errPath);
    for (const std::string& path : {inPath, outPath, errPath}) {
        ::unlink(path.c_str());
    }
    return result;
}

inline ProgramResult RunLcdctl(std::vector<std::string> arguments, const std::string& folder,
                               const std::string& input = "") {
    // The vector is taken by value, so adding the program path as argv[0] leaves the caller's list
    // untouched.
    arguments.insert(arguments.begin(), LcdctlPath);
    return RunProgram(arguments, folder, input);
}

}  // namespace lcd::testing
