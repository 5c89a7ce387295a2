// SPDX-License-Identifier: GPL-3.0-or-later
#include "SaveFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "DescriptorBuffer.h"
#include "SaveStepFailure.h"
#include "SaveTarget.h"
#include "VisibleText.h"

namespace lcd {
namespace {

// The target's folder, held open so every later step names the file relative to the same folder even if
// the path's folders are renamed meanwhile.
class Folder {
  public:
    // O_PATH only names the folder for the *at calls, so no read permission on it is needed.
    explicit Folder(const std::string& path) : fd_(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) {
            throw SaveStepFailure(errno);
        }
    }
    ~Folder() { ::close(fd_); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    int Descriptor() const { return fd_; }

  private:
    int fd_;
};

// Writes the whole content and flushes it to the disk. An exception from the writer passes through.
void WriteWhole(int fd, const std::function<void(std::ostream&)>& writeContent) {
    // Flush comes first so its kernel errno is kept; then stream failures that had no errno count
    // as EIO; fsync comes last so the name is given only to data on disk.
    DescriptorBuffer buffer(fd);
    std::ostream out(&buffer);
    writeContent(out);
    if (!buffer.Flush()) {
        throw SaveStepFailure(buffer.Error());
    }
    if (!out) {
        throw SaveStepFailure(EIO);
    }
    if (::fsync(fd) != 0) {
        throw SaveStepFailure(errno);
    }
}

std::string SaveErrorText(const SaveTarget& target, const std::string& reason) {
    // For "out.png" linking to "pics/out.png": "Could not save 'out.png' (which links to
    // 'pics/out.png'): No space left on device".
    std::string text = "Could not save '" + VisibleText(target.path) + "'";
    if (target.resolved != target.path) {
        text += " (which links to '" + VisibleText(target.resolved) + "')";
    }
    return text + ": " + reason;
}

}  // namespace

void SaveFileAtomically(const std::string& path, const std::function<void(std::ostream&)>& writeContent,
                        Temporary temporary) {
    // Seeded with the path so that a failure inside ResolveSaveTarget still yields a message
    // naming it.
    SaveTarget target{path, path, {}, {}, std::nullopt};
    try {
        target = ResolveSaveTarget(path);
        const Folder folder(target.folder);
        const std::optional<struct stat> replaced = FileToReplace(folder.Descriptor(), target);
        // If anything throws before Publish, the destructor removes the temporary's name, the
        // writer's own exceptions included.
        TemporaryFile file(folder.Descriptor(), temporary);
        if (replaced) {
            // Only a replacement copies owner and mode; a new file keeps the 0666 it was created
            // with, less the umask.
            file.TakeOver(*replaced);
        }
        WriteWhole(file.Descriptor(), writeContent);
        file.Publish(target.name, replaced.has_value());
    } catch (const SaveStepFailure& failure) {
        // Only step failures get the file's names; any other exception passes through untouched.
        throw std::runtime_error(SaveErrorText(target, failure.what()));
    }
}

void SaveFileAtomically(const std::string& path, std::string_view content, Temporary temporary) {
    SaveFileAtomically(
        path,
        [content](std::ostream& out) {
            // The view is copied into the lambda; the bytes it points at are read only during this
            // call.
            out.write(content.data(), static_cast<std::streamsize>(content.size()));
        },
        temporary);
}

}  // namespace lcd
