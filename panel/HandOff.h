// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace lcd {

// The untyped half of HandOff: a queued call, by name, onto the thread its QObject lives on. By name, as a
// queued functor would leave Qt's slot object to be freed on the worker thread, a hand-off ThreadSanitizer
// cannot see through in a Qt that is not built for it.
class HandOffSignal : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

  protected:
    // Any thread: Deliver will run on this object's thread.
    void Announce() { QMetaObject::invokeMethod(this, "Deliver", Qt::QueuedConnection); }

  private:
    Q_INVOKABLE void Deliver() { DeliverWaiting(); }
    virtual void DeliverWaiting() = 0;
};

// Hands what a worker thread made to the window's thread: Put on the worker, and `deliver` runs on the
// window's thread with each value put, in order, under a mutex of its own so the hand-off is plain to see
// (and to ThreadSanitizer) rather than hidden inside Qt's event queue. A value put while the hand-off is
// being destroyed would be lost, and one put after it is gone is a fault: its owner holds it as a member
// declared before the worker thread, which so stops first.
template <typename T>
class HandOff final : public HandOffSignal {
  public:
    // deliver runs on the thread that makes the hand-off (the window's).
    explicit HandOff(std::function<void(T)> deliver) : deliver_(std::move(deliver)) {}

    // Any thread.
    void Put(T value) {
        {
            const std::lock_guard lock(mutex_);
            waiting_.push_back(std::move(value));
        }
        Announce();
    }

  private:
    void DeliverWaiting() override {
        std::deque<T> values;
        {
            const std::lock_guard lock(mutex_);
            values.swap(waiting_);
        }
        for (T& value : values) {
            deliver_(std::move(value));
        }
    }

    std::function<void(T)> deliver_;
    std::mutex mutex_;
    std::deque<T> waiting_;
};

}  // namespace lcd
