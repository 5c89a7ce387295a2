// SPDX-License-Identifier: GPL-3.0-or-later
#include "TemporaryFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "SaveStepFailure.h"

namespace lcd {
namespace {

// Enough tries to get past any names left by earlier runs whose process ids came round again.
constexpr int NameTries = 100;

// Short, so that it fits beside a target whose name is as long as a name may be.
std::string ShortName() {
    static std::atomic<unsigned> counter{0};
    return ".lcd-save-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// The first short name that `claim` could take (it returns false for a name already taken).
template <typename Claim>
std::string ClaimShortName(const Claim& claim) {
    for (int tries = 0; tries < NameTries; ++tries) {
        std::string name = ShortName();
        if (claim(name)) {
            return name;
        }
    }
    throw SaveStepFailure(EEXIST);
}

// The kernel links a nameless file in through its /proc entry (linkat's AT_EMPTY_PATH would need
// CAP_DAC_READ_SEARCH).
std::string ProcPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

TemporaryFile::TemporaryFile(int folder, Temporary kind) : folder_(folder) {
    if (kind == Temporary::Named) {
        OpenNamed();
        return;
    }
    fd_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        // EOPNOTSUPP: a file system without nameless files; EISDIR: a kernel without them.
        if (errno != EOPNOTSUPP && errno != EISDIR) {
            throw SaveStepFailure(errno);
        }
        OpenNamed();
    } else if (::access(ProcPath(fd_).c_str(), F_OK) != 0) {
        // No /proc to link it in through: a named file can still be renamed into place.
        ::close(std::exchange(fd_, -1));
        OpenNamed();
    }
}

TemporaryFile::~TemporaryFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!name_.empty()) {
        ::unlinkat(folder_, name_.c_str(), 0);
    }
}

void TemporaryFile::TakeOver(const struct stat& replaced) {
    // Only root may give a file away; chown also clears the set-id bits, so it goes first.
    if (::geteuid() == 0 && ::fchown(fd_, replaced.st_uid, replaced.st_gid) != 0) {
        throw SaveStepFailure(errno);
    }
    // The permission bits only: a saved picture or trace is never a program to run set-user-id.
    if (::fchmod(fd_, replaced.st_mode & 0777) != 0) {
        throw SaveStepFailure(errno);
    }
}

void TemporaryFile::Publish(const std::string& name, bool replacing) {
    if (name_.empty() && replacing) {
        name_ = ClaimShortName([this](const std::string& shortName) { return LinkedInAs(shortName); });
    } else if (name_.empty()) {
        if (!LinkedInAs(name)) {
            throw SaveStepFailure(EEXIST);
        }
        name_ = name;
    }
    Close();
    if (name_ != name && ::renameat(folder_, name_.c_str(), folder_, name.c_str()) != 0) {
        throw SaveStepFailure(errno);
    }
    name_.clear();
}

void TemporaryFile::OpenNamed() {
    name_ = ClaimShortName([this](const std::string& name) {
        fd_ = ::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) {
            throw SaveStepFailure(errno);
        }
        return fd_ >= 0;
    });
}

bool TemporaryFile::LinkedInAs(const std::string& name) {
    if (::linkat(AT_FDCWD, ProcPath(fd_).c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    if (errno != EEXIST) {
        throw SaveStepFailure(errno);
    }
    return false;
}

void TemporaryFile::Close() {
    if (::close(std::exchange(fd_, -1)) != 0) {
        throw SaveStepFailure(errno);
    }
}

}  // namespace lcd
