// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace lcd::testing {

// A private directory under the system's temporary one, removed with everything in it.
class ScratchDirectory {
  public:
    // mkdtemp swaps the six trailing X's in place for a unique name and creates the directory with
    // owner-only permissions. That is why the pattern is a writable std::string passed by data().
    // On failure the constructor throws, so no object exists without a directory.
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lcd-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a scratch directory");
        }
        path_ = pattern;
    }
    // Copying is deleted so that exactly one object owns the directory and removes it once.
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    // The error_code overload of remove_all keeps the destructor from throwing; a directory that
    // cannot be removed is simply left behind.
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    // The file is truncated if it already exists, and an empty byte vector makes an empty file. A
    // failed open leaves the stream in a failed state, so the single check after the write covers
    // both open and write errors.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        const std::filesystem::path file = path_ / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            throw std::runtime_error("cannot write " + file.string());
        }
        return file.string();
    }

    // mkfifo fails if the name already exists. Nothing opens the pipe here, so making it never
    // blocks.
    std::string Fifo(const std::string& name) const {
        const std::filesystem::path file = path_ / name;
        if (::mkfifo(file.c_str(), 0600) != 0) {
            throw std::runtime_error("cannot make the named pipe " + file.string());
        }
        return file.string();
    }

    // Path only joins the name onto the directory and creates nothing, so it can name a file that
    // does not exist.
    std::string Path(const std::string& name) const { return (path_ / name).string(); }
    std::string Root() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

}  // namespace lcd::testing
