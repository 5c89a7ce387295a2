// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressReport.h"

#include <chrono>
#include <ostream>

namespace lcd::cli {
namespace {

constexpr std::chrono::milliseconds ReportInterval{200};

}  // namespace

ProgressReport::ProgressReport(std::function<std::string()> describe, std::ostream& out, bool shown)
    : describe_(std::move(describe)), out_(out) {
    // With no describe function no thread starts, and the destructor then writes nothing, not even
    // the final newline.
    if (shown && describe_) {
        thread_ = std::thread([this] { Report(); });
    }
}

ProgressReport::~ProgressReport() {
    if (!thread_.joinable()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so the waiting predicate cannot miss it.
        finished_ = true;
    }
    wake_.notify_all();
    thread_.join();
    // After the join, draws one last line with the final state, then ends it with a newline.
    Show();
    out_ << "\n" << std::flush;
}

void ProgressReport::Report() {
    std::unique_lock lock(mutex_);
    // Each 200 ms timeout returns false and draws a line. Show runs while holding mutex_.
    while (!wake_.wait_for(lock, ReportInterval, [this] { return finished_; })) {
        Show();
    }
}

void ProgressReport::Show() {
    if (const std::string line = describe_(); !line.empty()) {
        out_ << "\r" << line << " " << std::flush;
    }
}

}  // namespace lcd::cli
