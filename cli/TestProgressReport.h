#pragma once

#include <condition_variable>
#include <iosfwd>
#include <mutex>
#include <thread>

#include "commands/Commands.h"

namespace lcd::cli {

// While it lives, and only when `shown`, rewrites one line on `out` a few times a second with the Test
// command's page and step. Its thread ends and is joined when it goes, however the command ended.
class TestProgressReport {
  public:
    TestProgressReport(const TestProgress& progress, std::ostream& out, bool shown);
    ~TestProgressReport();
    TestProgressReport(const TestProgressReport&) = delete;
    TestProgressReport& operator=(const TestProgressReport&) = delete;

  private:
    void Report();
    void Show();

    const TestProgress& progress_;
    std::ostream& out_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    std::thread thread_;
};

}  // namespace lcd::cli
