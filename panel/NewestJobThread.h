// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace lcd {

// One thread of its own that runs, one after another, the newest job asked for: a job asked for while
// another still waits takes its place (the window asks again as a control moves; only the last setting
// matters). The thread starts with the first job; destroying this waits for the job under way and runs no
// other. Declare it last among its owner's members, so it stops before anything its jobs use goes.
template <typename Job>
class NewestJobThread {
  public:
    explicit NewestJobThread(std::function<void(Job&)> run) : run_(std::move(run)) {}
    NewestJobThread(const NewestJobThread&) = delete;
    NewestJobThread& operator=(const NewestJobThread&) = delete;

    ~NewestJobThread() {
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    // keep(waiting, job), when given, runs under the lock while a job still waits, and may carry over into
    // the new job what of the waiting one must not be lost.
    void Ask(Job job, const std::function<void(const Job& waiting, Job& job)>& keep = {}) {
        {
            const std::lock_guard lock(mutex_);
            if (keep && pending_) {
                keep(*pending_, job);
            }
            pending_ = std::move(job);
        }
        if (!thread_.joinable()) {
            thread_ = std::thread(&NewestJobThread::Work, this);
        }
        wake_.notify_one();
    }

  private:
    void Work() {
        while (true) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return quit_ || pending_.has_value(); });
                if (quit_) {
                    return;
                }
                job = std::move(*pending_);
                pending_.reset();
            }
            run_(job);
        }
    }

    std::function<void(Job&)> run_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> pending_;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace lcd
