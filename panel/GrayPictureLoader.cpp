// SPDX-License-Identifier: GPL-3.0-or-later
#include "GrayPictureLoader.h"

#include <QByteArray>
#include <QFile>
#include <exception>

#include "picture/PictureConverter.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureError.h"

namespace lcd {

GrayPictureLoader::GrayPictureLoader(QObject* parent)
    : QObject(parent), worker_([this](Job& job) { results_.Put(Do(job)); }) {}

GrayPictureLoader::~GrayPictureLoader() {
    reading_.request_stop();
}

// Each file gets a fresh stop source: request_stop abandons the older file's reading and any
// layout of it, and this file's later Relayout jobs share the new token.
void GrayPictureLoader::LoadFile(const QString& path, const PictureGeometry& geometry) {
    reading_.request_stop();
    reading_ = std::stop_source();
    Ask(Job{++requested_, path, geometry, reading_.get_token()});
}

void GrayPictureLoader::Relayout(const PictureGeometry& geometry) {
    Ask(Job{++requested_, {}, geometry, reading_.get_token()});
}

// Setting cancelled_ to the newest generation makes Deliver drop every result asked for so far,
// while still counting each one for Busy and Idle.
void GrayPictureLoader::Cancel() {
    reading_.request_stop();
    reading_ = std::stop_source();
    cancelled_ = requested_;
}

void GrayPictureLoader::Ask(Job job) {
    // A file not yet read stays asked for: the new geometry applies to it.
    worker_.Ask(std::move(job), [](const Job& waiting, Job& newer) {
        // Example: LoadFile(a) then Relayout(g) before the worker starts: the relayout job takes
        // a's path, so a is still read, laid out with g.
        if (newer.path.isEmpty() && !waiting.path.isEmpty()) {
            newer.path = waiting.path;
        }
    });
}

GrayPictureLoader::Result GrayPictureLoader::Do(const Job& job) {
    Result result{job.generation, std::nullopt, {}};
    const QString path = job.path.isEmpty() ? path_ : job.path;
    if (path.isEmpty() || job.stop.stop_requested()) {
        return result;  // no file was ever read, or nobody waits for this any more
    }
    try {
        std::shared_ptr<const PictureFileBytes> file = file_;
        std::size_t frameCount = frameCount_;
        // Only a job with a path reads the file and counts its frames; a relayout decodes file_
        // again and keeps the count it had.
        if (!job.path.isEmpty()) {
            file = std::make_shared<const PictureFileBytes>(
                ReadPlayedFile(QFile::encodeName(path).toStdString()));
            frameCount = PictureFrames(file, PictureOptions{job.geometry, {}}, job.stop).FrameCount();
        }
        auto gray = std::make_shared<const GrayPicture>(
            DecodeGrayPicture(file->bytes, file->name, job.geometry, job.stop));
        // The worker's state changes only after the decode succeeds, so a file that fails leaves
        // the one before for Relayout.
        path_ = path;
        file_ = file;
        frameCount_ = frameCount;
        result.picture = LaidOutPicture{path, job.geometry, std::move(gray), std::move(file), frameCount};
    } catch (const FramesAbandoned&) {
        return result;
    } catch (const std::exception& error) {
        result.error = QString::fromUtf8(error.what());
    }
    return result;
}

void GrayPictureLoader::Deliver(Result result) {
    // Generations rise and results come in order, so this reaches requested_ with the newest
    // result even when replaced jobs never ran: asked 1, 2, 3 with 2 replaced, results 1 then 3
    // leave Busy false.
    delivered_ = result.generation;
    if (result.generation > cancelled_) {
        if (result.picture) {
            emit Loaded(*result.picture);
        } else if (!result.error.isEmpty()) {
            emit Failed(result.error);
        }
    }
    if (!Busy()) {
        emit Idle();
    }
}

}  // namespace lcd
