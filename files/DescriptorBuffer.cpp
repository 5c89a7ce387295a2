// SPDX-License-Identifier: GPL-3.0-or-later
#include "DescriptorBuffer.h"

#include <unistd.h>

#include <cerrno>

namespace lcd {

// Called when the buffer is full: it drains first, then stores c in the emptied buffer; returning
// eof makes the stream set badbit.
DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
    if (!Drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

bool DescriptorBuffer::Drain() {
    const char* next = pbase();
    // Stops at the first error; a partial write only moves next forward.
    while (next < pptr() && error_ == 0) {
        const ssize_t written = ::write(fd_, next, static_cast<std::size_t>(pptr() - next));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A write of zero bytes sets no errno, so it is recorded as EIO.
            error_ = written < 0 ? errno : EIO;
            break;
        }
        next += written;
    }
    // Resets the buffer even after a failure, so unwritten bytes are dropped, not retried.
    setp(buffer_, buffer_ + sizeof buffer_);
    return error_ == 0;
}

}  // namespace lcd
