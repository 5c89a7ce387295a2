#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "display/DelaySource.h"

namespace lcd::testing {

// A Delay text that counts how often the bus has asked for it, which it does once at the start of each
// port write, before that write's wait. Another thread can wait for the moment a command begins a given
// write: the event that proves where a stop lands, even when the wait it cuts short would last an hour.
class WatchedDelayText : public DelaySource {
  public:
    explicit WatchedDelayText(std::string text) : text_(std::move(text)) {}

    // Only while no command runs.
    void SetText(std::string text) { text_ = std::move(text); }

    std::string_view DelayText() const override {
        {
            const std::lock_guard lock(mutex_);
            ++asked_;
        }
        askedAgain_.notify_all();
        return text_;
    }

    // Waits until the text has been asked for the given number of times in all; false when that has not
    // happened within a minute, which only a broken command takes.
    bool WaitUntilAsked(std::size_t times) const {
        std::unique_lock lock(mutex_);
        return askedAgain_.wait_for(lock, std::chrono::minutes(1), [&] { return asked_ >= times; });
    }

  private:
    std::string text_;
    mutable std::mutex mutex_;
    mutable std::condition_variable askedAgain_;
    mutable std::size_t asked_ = 0;
};

}  // namespace lcd::testing
