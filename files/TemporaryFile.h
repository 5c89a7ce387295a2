// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>

#include <string>

namespace lcd {

// How a save holds its content until the content is complete.
enum class Temporary {
    // A file with no name at all (O_TMPFILE), linked into the folder only once it is whole, so not even a
    // SIGKILL mid-write can leave a part of it behind. Where the file system cannot make one, Named.
    NamelessWhereSupported,
    // A file with a short name of its own beside the target (".lcd-save-PID-N", whatever the target's
    // length), removed on every failure the program lives through; a SIGKILL mid-write leaves it.
    Named,
};

// The new content of a save, in the folder of the file it will become. Whatever it has not yet handed
// over by Publish is closed and removed when it goes away, on every way out, a throwing writer's included.
class TemporaryFile {
  public:
    // A new, empty file in the folder (a descriptor of it; O_PATH will do), mode 0666 less the umask.
    // Throws SaveStepFailure.
    TemporaryFile(int folder, Temporary kind);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Descriptor() const { return fd_; }

    // Gives the file the permission bits of the file it will replace and, when run as root, its owner and
    // group, so a save changes a file's content and nothing else about it. Throws SaveStepFailure.
    void TakeOver(const struct stat& replaced);

    // Closes the written and flushed file (checking the close) and gives it the name in the folder. When
    // `replacing`, it is renamed over the file there. Otherwise a nameless file is linked straight in under
    // the name, which must still be free (a file that came there meanwhile is not replaced unchecked:
    // EEXIST), and a named one is renamed to it. Throws SaveStepFailure, leaving nothing new behind.
    void Publish(const std::string& name, bool replacing);

  private:
    void OpenNamed();
    bool LinkedInAs(const std::string& name);  // false when the name is taken
    void Close();

    int folder_;
    int fd_ = -1;
    std::string name_;  // empty while the file has no name
};

}  // namespace lcd
