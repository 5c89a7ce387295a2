// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace lcd::testing {

// Standard input for lcdctl's run, as a descriptor holding the given text and then its end. The text
// must fit a pipe's buffer (64 KiB), which every test's input does.
class InputPipe {
  public:
    explicit InputPipe(const std::string& text = "") {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            throw std::runtime_error("no pipe");
        }
        const bool written = ::write(ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(ends[1]);
        fd_ = ends[0];
        if (!written) {
            throw std::runtime_error("the input does not fit a pipe");
        }
    }
    ~InputPipe() { ::close(fd_); }
    InputPipe(const InputPipe&) = delete;
    InputPipe& operator=(const InputPipe&) = delete;

    int Fd() const { return fd_; }

  private:
    int fd_ = -1;
};

}  // namespace lcd::testing
