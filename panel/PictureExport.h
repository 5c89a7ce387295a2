// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "HandOff.h"
#include "NewestJobThread.h"
#include "bus/PageBuffer.h"
#include "picture/PictureFrames.h"
#include "picture/PictureOptions.h"

namespace lcd {

class Dialogs;

// Every format a display picture is saved in (picture/PictureFormats.h), as a save dialog's filters, in the
// table's order: the bitmap Show BMP reads first.
QString PictureFileFilters();

// Asks where to save the picture, then saves it in the format the name's extension chooses, whole or not
// at all. A failure, a name with an unknown extension included, is shown with its reason.
void ExportPicture(Dialogs& dialogs, const QString& suggestedName, const PageBuffer& pages);

// The same for a moving picture: a C array (.h, .c) keeps every frame, each made with the options, on a
// thread of its own, so that a long animation never holds up the window; any other format takes the frame
// shown, saved at once. Abandon, or destroying the saver, abandons a save under way, which then writes
// nothing unless it was already writing the file.
class MovingPictureSaver : public QObject {
    Q_OBJECT
  public:
    explicit MovingPictureSaver(Dialogs& dialogs, QObject* parent = nullptr);
    ~MovingPictureSaver() override;

    // Asks where to save, then saves there; Finished follows unless the person cancelled.
    void Save(const QString& suggestedName, const PageBuffer& shown,
              std::shared_ptr<const PictureFileBytes> file, const PictureOptions& options);
    // From a save of every frame until it has ended or been abandoned.
    bool Busy() const { return busy_; }
    // The save of every frame under way stops making frames and writes nothing.
    void Abandon();

  signals:
    // A save has ended: written, or its failure shown.
    void Finished();
    // An abandoned save has stopped, having written nothing.
    void Abandoned();

  private:
    struct Job {
        std::string path;
        std::shared_ptr<const PictureFileBytes> file;
        PictureOptions options;
        PageBuffer shown;
        std::stop_token abandoned;
        quint64 number = 0;
    };
    // How a save ended: written (no failure), failed (the reason), or abandoned.
    struct Ending {
        QString failure;
        bool abandoned = false;
        quint64 number = 0;
    };

    Ending SaveEveryFrame(const Job& job);
    void Deliver(const Ending& ending);

    Dialogs& dialogs_;
    std::stop_source abandon_;
    HandOff<Ending> endings_{[this](Ending ending) { Deliver(ending); }};
    bool busy_ = false;
    quint64 saves_ = 0;            // the number of the newest save asked for
    NewestJobThread<Job> worker_;  // last: it stops before anything its jobs use goes
};

}  // namespace lcd
