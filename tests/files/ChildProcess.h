// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lcd::testing {

// A pipe between a test and its child process; each end closes when the Pipe goes away.
class Pipe {
  public:
    Pipe() {
        if (::pipe2(ends_, O_CLOEXEC) != 0) {
            throw std::runtime_error("cannot make a pipe");
        }
    }
    ~Pipe() {
        CloseReadEnd();
        CloseWriteEnd();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int ReadEnd() const { return ends_[0]; }
    int WriteEnd() const { return ends_[1]; }
    void CloseReadEnd() { CloseEnd(0); }
    void CloseWriteEnd() { CloseEnd(1); }

    void Write(std::string_view text) const {
        while (!text.empty()) {
            const ssize_t written = ::write(ends_[1], text.data(), text.size());
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                throw std::runtime_error("cannot write to the pipe");
            }
            text.remove_prefix(static_cast<std::size_t>(written));
        }
    }
    // Everything until every write end is closed: the other side's whole report.
    std::string ReadAll() const {
        std::string text;
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::read(ends_[0], chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return text;
            }
            text.append(chunk, static_cast<std::size_t>(got));
        }
    }
    // Waits for one byte: the other side's signal that it got somewhere. False when it ended first.
    bool AwaitSignal() const {
        char byte = 0;
        ssize_t got = 0;
        do {
            got = ::read(ends_[0], &byte, 1);
        } while (got < 0 && errno == EINTR);
        return got == 1;
    }

  private:
    void CloseEnd(int end) {
        if (ends_[end] >= 0) {
            ::close(ends_[end]);
            ends_[end] = -1;
        }
    }

    int ends_[2] = {-1, -1};
};

// Runs `body` in a forked child. However the test leaves the scope, a failed assertion included, the
// child is killed and reaped, so no test leaves a process behind or waits on one for ever. The child ends
// with status 0 when the body returns and 3 when it throws; it never returns into the test program.
class ChildProcess {
  public:
    explicit ChildProcess(const std::function<void()>& body) : pid_(::fork()) {
        if (pid_ < 0) {
            throw std::runtime_error("cannot fork");
        }
        if (pid_ == 0) {
            try {
                body();
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }
    }
    ~ChildProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Reap();
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The exit status once the child ended, or 128 + the signal that ended it.
    int Wait() { return Reap(); }
    // Ends the child at once, as a SIGKILL from outside would, and waits until it is gone.
    int Kill() {
        ::kill(pid_, SIGKILL);
        return Reap();
    }

  private:
    int Reap() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    pid_t pid_;
};

// The account a test plays an ordinary person with, when the tests run as root.
inline const passwd& Nobody() {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        throw std::runtime_error("the system has no user 'nobody'");
    }
    return *nobody;
}

// In a child process: gives up root for good and becomes nobody, so the kernel checks every file access
// as it would for an ordinary person. Does nothing when not run as root.
inline void BecomeNobody() {
    if (::geteuid() != 0) {
        return;
    }
    const passwd& nobody = Nobody();
    if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody.pw_gid, nobody.pw_gid, nobody.pw_gid) != 0 ||
        ::setresuid(nobody.pw_uid, nobody.pw_uid, nobody.pw_uid) != 0) {
        throw std::runtime_error("cannot become nobody");
    }
}

}  // namespace lcd::testing
