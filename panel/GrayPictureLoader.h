// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <stop_token>

#include "HandOff.h"
#include "NewestJobThread.h"
#include "picture/GrayPicture.h"
#include "picture/PictureFrames.h"
#include "picture/PictureOptions.h"

namespace lcd {

// A picture file laid on the display (picture/PictureConverter), not yet made pixels: its first frame, and
// the bytes read, which a moving picture's preview and play read again.
struct LaidOutPicture {
    QString path;
    PictureGeometry geometry;
    std::shared_ptr<const GrayPicture> gray;
    std::shared_ptr<const PictureFileBytes> file;
    std::size_t frameCount = 1;  // more than one: a moving picture
};

// Reads picture files and lays them on the display on a thread of its own, so the window never waits for
// a large picture. A moving picture is also opened as frames (PictureFrames), which refuses one that
// cannot be played whole (a frame cut short, too many frames) as a picture that cannot be read. A file is
// read once: a later geometry (another fit, rotation or flip) decodes the bytes already read, so every layout
// shows the same picture even when the file changes on disk. Requests that a newer one overtakes before they
// start are dropped, and a file being read is abandoned for a newer one or on Cancel, at its decoder's next
// read; the results come back on the window's thread, in the order the work was done. Nothing here touches a
// widget.
class GrayPictureLoader : public QObject {
    Q_OBJECT
  public:
    explicit GrayPictureLoader(QObject* parent = nullptr);
    // Abandons the reading under way, if any, and waits for it to give up.
    ~GrayPictureLoader() override;

    // Reads the file and lays it on the display with the geometry.
    void LoadFile(const QString& path, const PictureGeometry& geometry);
    // Lays the file asked for last on the display again, with another geometry; a file that could not be
    // read leaves the one before it.
    void Relayout(const PictureGeometry& geometry);
    // Abandons everything asked for: no result of it comes back (Idle still does), and the file read last
    // that could be laid out stays the one a Relayout uses.
    void Cancel();
    // From a request until its result has come back.
    bool Busy() const { return delivered_ != requested_; }

  signals:
    void Loaded(const lcd::LaidOutPicture& picture);
    // Why a file could not be read or laid out, in one line that names it.
    void Failed(const QString& reason);
    // After the results of the newest request: nothing is asked for that has not come back.
    void Idle();

  private:
    struct Job {
        quint64 generation = 0;
        QString path;  // empty: the file read last, with another geometry
        PictureGeometry geometry;
        std::stop_token stop;  // asked for once a newer file or a Cancel overtakes it
    };
    struct Result {
        quint64 generation = 0;
        std::optional<LaidOutPicture> picture;
        QString error;
    };

    void Ask(Job job);
    Result Do(const Job& job);
    void Deliver(Result result);

    HandOff<Result> results_{[this](Result result) { Deliver(std::move(result)); }};
    // The worker's own: the file read last that could be laid out.
    QString path_;
    std::shared_ptr<const PictureFileBytes> file_;
    std::size_t frameCount_ = 1;
    // The window thread's own.
    quint64 requested_ = 0;
    quint64 delivered_ = 0;
    quint64 cancelled_ = 0;        // results of this generation and older are dropped
    std::stop_source reading_;     // the newest file's, which its layouts share
    NewestJobThread<Job> worker_;  // last: it stops before anything its jobs use goes
};

}  // namespace lcd
