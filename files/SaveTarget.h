// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

namespace lcd {

// Where a save of a path really writes. A symbolic link is written through, not replaced: the chain of
// links the path names is followed, link by link, to the name it ends at, and the file is replaced there,
// in that name's folder. That name need not exist yet: a dangling link creates its target, as a shell's
// ">" does, since that is what the person who made the link meant it for.
struct SaveTarget {
    std::string path;      // as the person gave it
    std::string resolved;  // where its links lead; the same as path when it names no link
    std::string folder;    // the folder of resolved ("." when it has none)
    std::string name;      // the last part of resolved
    // The file the whole path reached when followed by the system, when there was one: the end of the
    // chain must still be that file (a /proc/self/fd link's text need not name the file it stands for).
    std::optional<struct stat> reached;
};

// Follows the links. Throws SaveStepFailure when the path reaches something other than a regular file
// (a directory, a device, a pipe: never replaced or written to), when the links run in a loop or further
// than the system follows (ELOOP), or when a link cannot be read.
SaveTarget ResolveSaveTarget(const std::string& path);

// The file that saving into the folder under the target's name would replace, or nothing when the name is
// free. Throws SaveStepFailure when that is not a regular file, when it is not the file the path reached,
// or when the person could not write it (a save never takes over a file its writer could not have
// changed: "Permission denied", as a shell's ">" says).
std::optional<struct stat> FileToReplace(int folder, const SaveTarget& target);

}  // namespace lcd
