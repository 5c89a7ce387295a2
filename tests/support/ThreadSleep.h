// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

namespace lcd::testing {

// The kernel's id of the calling thread: what a thread hands over so that another can watch it sleep.
inline pid_t CurrentThreadId() {
    return ::gettid();
}

// Whether the thread sleeps in a futex wait on a word inside the object, as the kernel reports it in
// /proc. A thread that waits on a condition variable or a mutex of the object sleeps there, so this tells
// "it is waiting" from "it has not got there yet" without guessing at a time.
template <typename Object>
bool SleepsOnFutexIn(pid_t thread, const Object& object) {
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long call = -1;
    std::string firstArgument;
    if (!(file >> call >> firstArgument) || call != SYS_futex) {
        return false;
    }
    const std::uintptr_t word = std::stoull(firstArgument, nullptr, 16);
    const auto begin = reinterpret_cast<std::uintptr_t>(&object);
    return word >= begin && word < begin + sizeof(Object);
}

// Waits until the thread sleeps on the object; false when it has not within a minute, which only a
// broken test takes.
template <typename Object>
bool WaitUntilSleepingOnFutexIn(pid_t thread, const Object& object) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!SleepsOnFutexIn(thread, object)) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace lcd::testing
