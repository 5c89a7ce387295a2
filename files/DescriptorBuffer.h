// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <streambuf>

namespace lcd {

// An output buffer over a descriptor that keeps the first write error, so the reason is the kernel's and
// not whatever errno holds by the time the stream's state is looked at.
class DescriptorBuffer : public std::streambuf {
  public:
    explicit DescriptorBuffer(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }
    int Error() const { return error_; }
    bool Flush() { return Drain() && error_ == 0; }

  protected:
    int_type overflow(int_type c) override;
    int sync() override { return Drain() ? 0 : -1; }

  private:
    bool Drain();

    int fd_;
    int error_ = 0;
    char buffer_[64 * 1024];
};

}  // namespace lcd
