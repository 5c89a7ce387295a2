// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "bus/DelaySource.h"

namespace lcd::testing {

// A Delay text that counts how often the bus has asked for it, which it does once at the start of each
// port write, before that write's wait. Another thread can wait for the moment a command begins a given
// write, and can hold the command there, before its wait, until released: so a stop asked for meanwhile
// lands in that very wait, however slowly the threads are scheduled.
class WatchedDelayText : public DelaySource {
  public:
    explicit WatchedDelayText(std::string text) : text_(std::move(text)) {}

    // Only while no command runs.
    void SetText(std::string text) { text_ = std::move(text); }
    // Only while no command runs: the command stops inside ask number `ask` (counted from 1 over the
    // text's life) until Release().
    void HoldAtAsk(std::size_t ask) {
        const std::lock_guard lock(mutex_);
        holdAt_ = ask;
    }

    std::string_view DelayText() const override {
        std::unique_lock lock(mutex_);
        ++asked_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return asked_ != holdAt_; });
        return text_;
    }

    // Waits until the text has been asked for the given number of times in all; false when that has not
    // happened within a minute, which only a broken command takes.
    bool WaitUntilAsked(std::size_t times) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return asked_ >= times; });
    }
    // Lets a held command go on.
    void Release() {
        {
            const std::lock_guard lock(mutex_);
            holdAt_ = 0;
        }
        changed_.notify_all();
    }

  private:
    std::string text_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable std::size_t asked_ = 0;
    std::size_t holdAt_ = 0;  // 0: hold nowhere
};

// Releases a held command when the scope ends, also when an assertion left it early, so that the
// command can see its stop and end.
class ReleaseHeldCommand {
  public:
    explicit ReleaseHeldCommand(WatchedDelayText& delay) : delay_(delay) {}
    ~ReleaseHeldCommand() { delay_.Release(); }
    ReleaseHeldCommand(const ReleaseHeldCommand&) = delete;
    ReleaseHeldCommand& operator=(const ReleaseHeldCommand&) = delete;

  private:
    WatchedDelayText& delay_;
};

}  // namespace lcd::testing
