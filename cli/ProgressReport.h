// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>
#include <thread>

namespace lcd::cli {

// While it lives, and only when `shown`, rewrites one line on `out` a few times a second with what
// `describe` says of the running command (nothing while it says nothing): where the Test is, what a play
// has sent. Its thread ends and is joined when it goes, however the command ended.
class ProgressReport {
  public:
    ProgressReport(std::function<std::string()> describe, std::ostream& out, bool shown);
    ~ProgressReport();
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;

  private:
    void Report();
    void Show();

    std::function<std::string()> describe_;
    std::ostream& out_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    std::thread thread_;
};

}  // namespace lcd::cli
