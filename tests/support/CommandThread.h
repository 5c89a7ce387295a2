// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "bus/StopSignal.h"

namespace lcd::testing {

// Runs a command on its own thread for a test. However the test leaves the scope, a failed assertion
// included, the destructor asks the command to stop and joins it, so a test never hangs on a command it
// started (std::async's future would wait out the command, a huge Delay and all).
class CommandThread {
  public:
    CommandThread(StopSignal& stop, std::function<void()> command) : stop_(stop) {
        std::packaged_task<void()> task(std::move(command));
        outcome_ = task.get_future();
        thread_ = std::thread(std::move(task));
    }
    ~CommandThread() {
        stop_.RequestStop();
        thread_.join();
    }
    CommandThread(const CommandThread&) = delete;
    CommandThread& operator=(const CommandThread&) = delete;

    // Whether the command ended within the given time.
    bool EndsWithin(std::chrono::milliseconds time) {
        return outcome_.wait_for(time) == std::future_status::ready;
    }
    // Returns once the command ended, or throws what it threw.
    void Outcome() { outcome_.get(); }

  private:
    StopSignal& stop_;
    std::future<void> outcome_;
    std::thread thread_;
};

}  // namespace lcd::testing
