// SPDX-License-Identifier: GPL-3.0-or-later
#include "FramePlayer.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "FrameTimer.h"

namespace lcd {

// Make runs on worker_'s thread and hands each result to results_, whose Deliver runs back on the
// window's thread; besides Play, only the timer's Due asks for a frame.
FramePlayer::FramePlayer(std::unique_ptr<FrameTimer> timer, QObject* parent)
    : QObject(parent), timer_(std::move(timer)), worker_([this](Job& job) { results_.Put(Make(job)); }) {
    // A job without a file continues the open frames with geometry_ as it is at this moment, which
    // is how a SetGeometry reaches the next frame.
    connect(timer_.get(), &FrameTimer::Due, this, [this] {
        if (playing_) {
            Ask(Job{generation_, nullptr, geometry_});
        }
    });
}

FramePlayer::~FramePlayer() {
    timer_->Stop();
}

void FramePlayer::Play(std::shared_ptr<const PictureFileBytes> file, const PictureGeometry& geometry) {
    Stop();
    playing_ = true;
    geometry_ = geometry;
    shown_.reset();
    number_ = 0;
    count_ = 0;
    Ask(Job{generation_, std::move(file), geometry});
}

void FramePlayer::Stop() {
    ++generation_;  // a frame still being made is never shown
    playing_ = false;
    timer_->Stop();
}

void FramePlayer::Ask(Job job) {
    worker_.Ask(std::move(job));
}

FramePlayer::Result FramePlayer::Make(const Job& job) {
    Result result{job.generation, std::nullopt, 0, 0, {}};
    try {
        const PictureOptions options{job.geometry, PictureTone{}};
        // A job with a file reopens the frames and restarts the pass count; a job without one
        // while none are open returns no frame and no error, which Deliver takes as the end of the
        // play without a Failed.
        if (job.file) {
            frames_.emplace(job.file, options);
            made_ = 0;
        } else if (!frames_) {
            return result;
        }
        frames_->SetOptions(options);
        result.frame = frames_->NextLaidOut();
        // At a pass's end the frames rewind and numbering starts again: with 3 frames the numbers
        // shown run 1, 2, 3, 1, 2, and so on.
        if (!result.frame) {
            frames_->Rewind();
            made_ = 0;
            result.frame = frames_->NextLaidOut();
        }
        if (!result.frame) {
            throw std::runtime_error("the picture gave no frame to show");
        }
        result.number = ++made_;
        result.count = frames_->FrameCount();
    } catch (const std::exception& error) {
        // Dropping the frames makes every later fileless job return nothing until a Play opens the
        // file again.
        frames_.reset();
        result.frame.reset();
        result.error = QString::fromUtf8(error.what());
    }
    return result;
}

void FramePlayer::Deliver(Result result) {
    if (result.generation != generation_ || !playing_) {
        return;  // made for a play that has ended since
    }
    if (!result.frame) {
        playing_ = false;
        if (!result.error.isEmpty()) {
            emit Failed(result.error);
        }
        return;
    }
    shown_ = std::move(result.frame);
    number_ = result.number;
    count_ = result.count;
    timer_->Start(shown_->duration);
    emit FrameShown();
}

}  // namespace lcd
