// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameTimer.h"

namespace lcd {

QtFrameTimer::QtFrameTimer(QObject* parent) : FrameTimer(parent) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);  // a GIF's 20 ms frames, not the coarse timer's 5 % slack
    connect(&timer_, &QTimer::timeout, this, &FrameTimer::Due);
}

}  // namespace lcd
