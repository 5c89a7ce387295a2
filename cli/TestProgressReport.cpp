/*
 * Shows a running Test's page and step on one terminal line. When shown, a thread rewrites the
 * line every 200 ms until the destructor marks it finished under the mutex, wakes it and joins it.
 * The destructor then prints the last state and a newline.
 */
#include "TestProgressReport.h"

#include <chrono>
#include <ostream>

namespace lcd::cli {
namespace {

constexpr std::chrono::milliseconds ReportInterval{200};

}  // namespace

TestProgressReport::TestProgressReport(const TestProgress& progress, std::ostream& out, bool shown)
    : progress_(progress), out_(out) {
    if (shown) {
        thread_ = std::thread([this] { Report(); });
    }
}

TestProgressReport::~TestProgressReport() {
    if (!thread_.joinable()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    wake_.notify_all();
    thread_.join();
    Show();
    out_ << "\n" << std::flush;
}

void TestProgressReport::Report() {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, ReportInterval, [this] { return finished_; })) {
        Show();
    }
}

void TestProgressReport::Show() {
    const int page = progress_.page;
    // A negative page shows nothing; page 0, step 5 shows page 1 of 8, step 6 of 128.
    if (page >= 0) {
        out_ << "\rTest: page " << page + 1 << " of 8, step " << progress_.step + 1 << " of 128 "
             << std::flush;
    }
}

}  // namespace lcd::cli
