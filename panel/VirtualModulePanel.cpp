// SPDX-License-Identifier: GPL-3.0-or-later
#include "VirtualModulePanel.h"

#include <QActionGroup>
#include <QFile>
#include <QMenu>
#include <QToolButton>
#include <exception>

#include "CommandRunner.h"
#include "Dialogs.h"
#include "FaultGalleryDialog.h"
#include "PictureDialog.h"
#include "PictureExport.h"
#include "VirtualDisplay.h"
#include "files/SaveFile.h"
#include "gallery/FaultGallery.h"
#include "module/FaultReplay.h"
#include "picture/PictureFiles.h"
#include "session/Session.h"

namespace lcd {

VirtualModulePanel::VirtualModulePanel(Session& session, const CommandRunner& runner, Dialogs& dialogs,
                                       QWidget* parent)
    : QWidget(parent), session_(session), runner_(runner), dialogs_(dialogs) {
    setObjectName("VirtualModulePanel");
    display_ = new VirtualDisplay(session_.Module(), this);
    display_->setObjectName("VirtualDisplay");
    display_->move(0, 0);
    // The Module button's row sits ButtonGap below the display.
    const int below = display_->height() + ButtonGap;

    menu_ = new QMenu(this);
    menu_->setObjectName("ModuleMenu");
    menu_->addAction("Picture from file...", this, &VirtualModulePanel::OpenPictureFromFile)
        ->setObjectName("PictureFromFileAction");
    menu_->addAction("Save display image...", this, &VirtualModulePanel::SaveDisplayImage);
    menu_->addAction("Save picture...", this, &VirtualModulePanel::SavePictureFile);
    menu_->addAction("Save bus trace...", this, &VirtualModulePanel::SaveBusTrace);
    menu_->addAction("Power-cycle module", this, &VirtualModulePanel::PowerCycleModule);
    // The action only emits CaptureReplayAsked; the window chooses the file and runs the replay.
    menu_->addAction("Open capture...", this, &VirtualModulePanel::CaptureReplayAsked)
        ->setObjectName("OpenCaptureAction");
    menu_->addSeparator();
    BuildWiringMenu();
    connect(display_, &VirtualDisplay::ContextMenuAsked, this, &VirtualModulePanel::ShowMenu);

    button_ = new QToolButton(this);
    button_->setObjectName("ModuleButton");
    button_->setGeometry(0, below, 90, ButtonHeight);
    button_->setText("Module");
    button_->setMenu(menu_);
    button_->setPopupMode(QToolButton::InstantPopup);

    // The panel spans the display and the button row; the window places Stop, Next and the
    // progress bar from this geometry.
    resize(display_->width(), below + ButtonHeight);
}

void VirtualModulePanel::SetMenuEnabled(bool enabled) {
    // The Wiring fault submenu's own entry is among these actions, so disabling it shuts off every
    // fault choice too.
    for (QAction* action : menu_->actions()) {
        action->setEnabled(enabled);
    }
    // The picture dialog exists only after its first use; while it is open, its send is refused
    // during a command.
    if (pictureDialog_ != nullptr) {
        pictureDialog_->SetSendAllowed(enabled);
    }
}

void VirtualModulePanel::ShowMenu(const QPoint& globalPosition) {
    menu_->popup(globalPosition);
}

void VirtualModulePanel::SaveDisplayImage() {
    const QString path = dialogs_.SaveFileName("Save display image", "module.png", "PNG images (*.png)");
    if (path.isEmpty()) {
        return;
    }
    // Enlarged, in the module's colours: the display as seen, for a report.
    Save(path, [&] {
        const std::string localPath = QFile::encodeName(path).toStdString();
        // Scale 4 gives a 512 by 256 image, written through SaveFileAtomically.
        SaveFileAtomically(localPath, EncodePng(display_->Image(4), localPath));
    });
}

void VirtualModulePanel::SavePictureFile() {
    // An empty path means nothing was saved, and Saved is not emitted.
    if (const QString path =
            ExportPicture(dialogs_, "picture.bmp", session_.Module().Snapshot().VisiblePages());
        !path.isEmpty()) {
        emit Saved(path);
    }
}

void VirtualModulePanel::OpenPictureFromFile() {
    if (runner_.IsRunning()) {
        return;
    }
    // Created on first use and reused after that; its send request goes out as CommandAsked to the
    // window's RunCommand.
    if (pictureDialog_ == nullptr) {
        pictureDialog_ = new PictureDialog(dialogs_, this);
        connect(pictureDialog_, &PictureDialog::SendAsked, this, &VirtualModulePanel::CommandAsked);
        connect(pictureDialog_, &PictureDialog::Saved, this, &VirtualModulePanel::Saved);
    }
    pictureDialog_->ChooseFile();
}

void VirtualModulePanel::Save(const QString& path, const std::function<void()>& save) {
    try {
        // Saved is emitted only when the save returns; a std::exception shows its message instead.
        save();
    } catch (const std::exception& error) {
        dialogs_.ShowException(QString::fromUtf8(error.what()));
        return;
    }
    emit Saved(path);
}

void VirtualModulePanel::SaveBusTrace() {
    if (runner_.IsRunning()) {
        return;
    }
    const QString path =
        dialogs_.SaveFileName("Save bus trace", "bus-trace.vcd", "Value change dumps (*.vcd)");
    if (path.isEmpty()) {
        return;
    }
    // Refused while a command runs, as the other menu actions are that change or read the session.
    Save(path, [&] { session_.Recorder().SaveVcd(QFile::encodeName(path).toStdString()); });
}

void VirtualModulePanel::PowerCycleModule() {
    if (runner_.IsRunning()) {
        return;
    }
    session_.PowerCycleModule();
    // Redraws at once instead of waiting for the poll; PowerCycled has the window update its
    // status.
    display_->Refresh();
    emit PowerCycled();
}

void VirtualModulePanel::BuildWiringMenu() {
    QMenu* wiringMenu = menu_->addMenu("Wiring fault");
    wiringMenu->setObjectName("WiringFaultMenu");
    faults_ = new QActionGroup(this);
    faults_->setExclusive(true);
    auto add = [this](QMenu* into, WiringFault fault) {
        const QString name = QString::fromStdString(FaultName(fault));
        QAction* action = into->addAction(fault == CorrectWiring ? "None" : name);
        // The object name is always the fault's name, even for None, and ChooseWiringFault ticks
        // actions by comparing it.
        action->setObjectName(name);
        action->setCheckable(true);
        action->setChecked(fault == CorrectWiring);
        action->setStatusTip(QString::fromStdString(FaultAdvice(fault)));
        action->setToolTip(action->statusTip());
        faults_->addAction(action);
        // A choice from the menu and one from the gallery both go through ChooseWiringFault, with
        // the same guard.
        connect(action, &QAction::triggered, this, [this, fault] { ChooseWiringFault(fault); });
    };
    add(wiringMenu, CorrectWiring);
    wiringMenu->addSeparator();
    // The data-line faults make long lists: each kind gets a menu of its own.
    QMenu* low = wiringMenu->addMenu("Data line open or low");
    QMenu* high = wiringMenu->addMenu("Data line open or high");
    QMenu* swapped = wiringMenu->addMenu("Data lines swapped");
    // The three data-line kinds go into their own submenus; every other kind goes straight into
    // the Wiring fault menu.
    for (const WiringFault fault : AllFaults()) {
        switch (fault.kind) {
            case FaultKind::DataLow:
                add(low, fault);
                break;
            case FaultKind::DataHigh:
                add(high, fault);
                break;
            case FaultKind::DataSwapped:
                add(swapped, fault);
                break;
            default:
                add(wiringMenu, fault);
                break;
        }
    }
    wiringMenu->setToolTipsVisible(true);
    for (QMenu* sub : {low, high, swapped}) {
        sub->setToolTipsVisible(true);
    }

    QAction* gallery =
        menu_->addAction("Which fault matches my display?", this, &VirtualModulePanel::OpenFaultGallery);
    gallery->setObjectName("FaultGalleryAction");
    QAction* check = menu_->addAction("Wiring check", this, &VirtualModulePanel::WiringCheckAsked);
    check->setObjectName("WiringCheckAction");
    menu_->addAction("Check the module", this, &VirtualModulePanel::ModuleCheckAsked)
        ->setObjectName("ModuleCheckAction");
}

void VirtualModulePanel::ChooseWiringFault(WiringFault fault) {
    if (runner_.IsRunning()) {
        return;
    }
    session_.Rewire(fault);
    // Ticks are set by name so a fault chosen in the gallery also shows as checked in the menu.
    for (QAction* action : faults_->actions()) {
        action->setChecked(action->objectName() == QString::fromStdString(FaultName(fault)));
    }
    display_->Refresh();
    emit WiringChanged();
}

void VirtualModulePanel::OpenFaultGallery() {
    if (runner_.IsRunning()) {
        return;
    }
    // Only one gallery at a time: an open one is brought forward instead of a second being built.
    if (auto* open = findChild<FaultGalleryDialog*>()) {
        open->raise();
        open->activateWindow();
        return;
    }
    // With no command recorded yet, Initialize LCD is what a person runs first.
    const bool noCommand = session_.Recorder().StepCount() == 0;
    const ReplayTrace trace = noCommand ? InitializeLCDTrace() : session_.LastRecording();
    // The gallery is named after the last command, or after Initialize LCD when nothing has been
    // recorded or no name is known.
    const QString name = noCommand || lastCommand_.isEmpty() ? QString("Initialize LCD") : lastCommand_;
    auto* dialog = new FaultGalleryDialog(name, BuildFaultGallery(trace), this);
    // Deleted on close, so findChild finds no gallery afterwards and the next request builds a
    // fresh one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &FaultGalleryDialog::FaultChosen, this, &VirtualModulePanel::ChooseWiringFault);
    dialog->open();
}

}  // namespace lcd
