// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "module/WiringFault.h"
#include "session/CommandRequest.h"

class QActionGroup;
class QMenu;
class QToolButton;

namespace lcd {

class CommandRunner;
class Dialogs;
class PictureDialog;
class Session;
class VirtualDisplay;

// The virtual module as the window shows it: the display, and below it the Module button whose menu puts
// any picture file on the display (Picture from file...), saves the display as seen, the 128 x 64 picture
// itself (a bitmap Show BMP reads again, a PNG, PBM, X bitmap or C array) or the last command's bus trace,
// power-cycles the module, replays a logic analyser's capture on it, wires it with a fault, opens the fault
// gallery and starts the wiring check. Each save writes exactly the chosen file, whole or not at all, and a
// failure shows its reason. While a command runs, the trace and the module belong to it, so the menu is
// disabled.
class VirtualModulePanel : public QWidget {
    Q_OBJECT
  public:
    static constexpr int ButtonHeight = 25;
    static constexpr int ButtonGap = 8;  // between the display and the row of buttons under it

    VirtualModulePanel(Session& session, const CommandRunner& runner, Dialogs& dialogs, QWidget* parent);

    VirtualDisplay& Display() const { return *display_; }
    void SetMenuEnabled(bool enabled);
    // The command the recorder holds ("Initialize LCD", "the capture bus.sr"), for the gallery's heading.
    void SetLastCommandName(const QString& name) { lastCommand_ = name; }

    // Wires the virtual module with the fault (CorrectWiring for none) and shows the last command on it.
    void ChooseWiringFault(WiringFault fault);
    // Opens the gallery, or brings it up again while it is open.
    void OpenFaultGallery();
    // Asks for a picture file and shows it in the picture dialog.
    void OpenPictureFromFile();

  signals:
    void CaptureReplayAsked();
    void WiringCheckAsked();
    void ModuleCheckAsked();
    // A command asked for from the panel's dialogs (the picture dialog's Send to display).
    void CommandAsked(const lcd::CommandRequest& request);
    void WiringChanged();
    // The module was switched off and on again.
    void PowerCycled();
    // A file the menu or the picture dialog saved, written whole.
    void Saved(const QString& path);

  private:
    void SaveDisplayImage();
    void SavePictureFile();
    // Runs a save to path and shows its failure, if any, or says that it saved.
    void Save(const QString& path, const std::function<void()>& save);
    void SaveBusTrace();
    void PowerCycleModule();
    void ShowMenu(const QPoint& globalPosition);
    void BuildWiringMenu();

    Session& session_;
    const CommandRunner& runner_;
    Dialogs& dialogs_;
    VirtualDisplay* display_;
    QMenu* menu_;
    QActionGroup* faults_;
    QToolButton* button_;
    PictureDialog* pictureDialog_ = nullptr;
    QString lastCommand_;
};

}  // namespace lcd
