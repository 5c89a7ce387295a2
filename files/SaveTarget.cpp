// SPDX-License-Identifier: GPL-3.0-or-later
#include "SaveTarget.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <tuple>
#include <utility>
#include <vector>

#include "SaveStepFailure.h"

namespace lcd {
namespace {

// As many links as the kernel itself follows in one lookup (MAXSYMLINKS).
constexpr int MostLinksFollowed = 40;

const std::string NotRegular = "it exists and is not a regular file";

// The text of the link the path names, or nothing when it names no link (or nothing at all).
std::optional<std::string> LinkText(const std::string& path) {
    std::vector<char> text(256);
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
        if (length < 0) {
            if (errno == EINVAL || errno == ENOENT) {
                return std::nullopt;
            }
            throw SaveStepFailure(errno);
        }
        // readlink fills the buffer without saying whether the text went on: only a shorter one is whole.
        if (static_cast<std::size_t>(length) < text.size()) {
            return std::string(text.data(), static_cast<std::size_t>(length));
        }
        text.resize(2 * text.size());
    }
}

// Where a link's text leads: a relative text is taken from the link's own folder, as the kernel takes it.
// The parts are joined, never tidied: "a/link/../b" must go through whatever a/link is.
std::string Follow(const std::string& link, const std::string& text) {
    const std::size_t slash = link.rfind('/');
    if (text.starts_with('/') || slash == std::string::npos) {
        return text;
    }
    return link.substr(0, slash + 1) + text;
}

// The folder part of a path and its last part: "a/b" is "a" and "b", "b" is "." and "b", "/b" is "/" and "b".
std::pair<std::string, std::string> SplitLast(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {std::string("."), path};
    }
    return {path.substr(0, std::max<std::size_t>(slash, 1)), path.substr(slash + 1)};
}

// What the folder holds under the name, itself and not what it links to; nothing when it holds nothing.
std::optional<struct stat> EntryIn(int folder, const std::string& name) {
    struct stat entry {};
    if (::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
        return entry;
    }
    if (errno == ENOENT) {
        return std::nullopt;
    }
    throw SaveStepFailure(errno);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

SaveTarget ResolveSaveTarget(const std::string& path) {
    if (path.empty()) {
        throw SaveStepFailure(ENOENT);
    }
    SaveTarget target{path, path, {}, {}, std::nullopt};
    struct stat reached {};
    if (::stat(path.c_str(), &reached) == 0) {
        if (!S_ISREG(reached.st_mode)) {
            throw SaveStepFailure(NotRegular);
        }
        target.reached = reached;
    } else if (errno != ENOENT) {
        throw SaveStepFailure(errno);
    }
    int followed = 0;
    while (const std::optional<std::string> text = LinkText(target.resolved)) {
        if (++followed > MostLinksFollowed) {
            throw SaveStepFailure(ELOOP);
        }
        target.resolved = Follow(target.resolved, *text);
    }
    std::tie(target.folder, target.name) = SplitLast(target.resolved);
    return target;
}

std::optional<struct stat> FileToReplace(int folder, const SaveTarget& target) {
    const std::optional<struct stat> existing = EntryIn(folder, target.name);
    if (existing && !S_ISREG(existing->st_mode)) {
        throw SaveStepFailure(NotRegular);
    }
    if (target.reached && !(existing && SameFile(*existing, *target.reached))) {
        throw SaveStepFailure("the file it reaches is not the one at the end of its links");
    }
    if (existing && ::faccessat(folder, target.name.c_str(), W_OK, AT_EACCESS) != 0) {
        throw SaveStepFailure(errno);
    }
    return existing;
}

}  // namespace lcd
