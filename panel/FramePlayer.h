// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>

#include "HandOff.h"
#include "NewestJobThread.h"
#include "picture/PictureFrames.h"
#include "picture/PictureOptions.h"

namespace lcd {

class FrameTimer;

// Plays a moving picture in a preview: each frame is laid on the display (decoded, fitted, rotated,
// flipped) on a thread of its own, so a large animation never holds up the window, and shown on the
// window's thread when it is ready; the next is asked for once the shown one has had its time, pass after
// pass. A new geometry applies from the next frame. Frames stay gray pictures: the tone is the viewer's to
// apply, at once. A frame that cannot be made ends the play, the one shown staying. Nothing here touches a
// widget.
class FramePlayer : public QObject {
    Q_OBJECT
  public:
    explicit FramePlayer(std::unique_ptr<FrameTimer> timer, QObject* parent = nullptr);
    // Stops, and waits for the frame being made, if any.
    ~FramePlayer() override;

    // Plays the file's frames from the first, laid out with the geometry; a play before it ends.
    void Play(std::shared_ptr<const PictureFileBytes> file, const PictureGeometry& geometry);
    void SetGeometry(const PictureGeometry& geometry) { geometry_ = geometry; }
    // No frame more: the one shown stays.
    void Stop();
    bool Playing() const { return playing_; }

    // The frame shown last, counted from 1 (0 before the first), of how many a pass holds.
    const std::optional<LaidOutFrame>& Shown() const { return shown_; }
    std::size_t FrameNumber() const { return number_; }
    std::size_t FrameCount() const { return count_; }

  signals:
    void FrameShown();
    // Why a frame could not be made, in one line that names the file.
    void Failed(const QString& reason);

  private:
    struct Job {
        quint64 generation = 0;
        std::shared_ptr<const PictureFileBytes> file;  // set for a play's first frame
        PictureGeometry geometry;
    };
    struct Result {
        quint64 generation = 0;
        std::optional<LaidOutFrame> frame;
        std::size_t number = 0;
        std::size_t count = 0;
        QString error;
    };

    void Ask(Job job);
    Result Make(const Job& job);
    void Deliver(Result result);

    std::unique_ptr<FrameTimer> timer_;
    HandOff<Result> results_{[this](Result result) { Deliver(std::move(result)); }};
    // The worker's own.
    std::optional<PictureFrames> frames_;
    std::size_t made_ = 0;  // frames made in this pass
    // The window thread's own.
    quint64 generation_ = 0;
    bool playing_ = false;
    PictureGeometry geometry_;
    std::optional<LaidOutFrame> shown_;
    std::size_t number_ = 0;
    std::size_t count_ = 0;
    NewestJobThread<Job> worker_;  // last: it stops before anything its jobs use goes
};

}  // namespace lcd
