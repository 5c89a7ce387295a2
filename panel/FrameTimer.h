// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

namespace lcd {

// When a preview's next frame is due. The window's runs on a QTimer; a test's is due when the test says,
// so that the frames a test sees follow its own steps rather than the machine's speed.
class FrameTimer : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // Due once, this long from now; a start replaces the one before.
    virtual void Start(std::chrono::milliseconds after) = 0;
    virtual void Stop() = 0;

  signals:
    void Due();
};

class QtFrameTimer : public FrameTimer {
    Q_OBJECT
  public:
    explicit QtFrameTimer(QObject* parent = nullptr);
    void Start(std::chrono::milliseconds after) override { timer_.start(after); }
    void Stop() override { timer_.stop(); }

  private:
    QTimer timer_;
};

}  // namespace lcd
