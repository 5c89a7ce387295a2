#include "SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <streambuf>

namespace lcd {
namespace {

[[noreturn]] void ThrowSaveError(const std::string& path, int error) {
    throw std::runtime_error("Could not save '" + path + "': " + std::strerror(error));
}

// An output buffer over a descriptor that keeps the first write error, so the reason is the kernel's
// and not whatever errno holds by the time the stream's state is looked at.
class DescriptorBuffer : public std::streambuf {
  public:
    explicit DescriptorBuffer(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }
    int Error() const { return error_; }
    bool Flush() { return Drain() && error_ == 0; }

  protected:
    int_type overflow(int_type c) override {
        if (!Drain()) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Drain() ? 0 : -1; }

  private:
    bool Drain() {
        const char* next = pbase();
        while (next < pptr() && error_ == 0) {
            const ssize_t written = ::write(fd_, next, static_cast<std::size_t>(pptr() - next));
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                error_ = written < 0 ? errno : EIO;
                break;
            }
            next += written;
        }
        setp(buffer_, buffer_ + sizeof buffer_);
        return error_ == 0;
    }

    int fd_;
    int error_ = 0;
    char buffer_[64 * 1024];
};

std::string TemporaryNameFor(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

void RefuseSpecialFiles(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        throw std::runtime_error("Could not save '" + path + "': it exists and is not a regular file");
    }
}

}  // namespace

void SaveFileAtomically(const std::string& path, const std::function<void(std::ostream&)>& writeContent) {
    RefuseSpecialFiles(path);
    const std::string temporary = TemporaryNameFor(path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        ThrowSaveError(path, errno);
    }
    int error = 0;
    try {
        DescriptorBuffer buffer(fd);
        std::ostream out(&buffer);
        writeContent(out);
        if (!buffer.Flush()) {
            error = buffer.Error();
        } else if (!out) {
            error = EIO;
        } else if (::fsync(fd) != 0) {
            error = errno;
        }
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        ThrowSaveError(path, error);
    }
}

void SaveFileAtomically(const std::string& path, std::string_view content) {
    SaveFileAtomically(path, [content](std::ostream& out) {
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    });
}

}  // namespace lcd
