#include "VirtualModulePanel.h"

#include <QFile>
#include <QMenu>
#include <QToolButton>
#include <exception>

#include "CommandRunner.h"
#include "Dialogs.h"
#include "PictureFiles.h"
#include "VirtualDisplay.h"
#include "module/BusRecorder.h"
#include "module/ModuleModel.h"

namespace lcd {

VirtualModulePanel::VirtualModulePanel(ModuleModel& module, const BusRecorder& recorder,
                                       const CommandRunner& runner, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), module_(module), recorder_(recorder), runner_(runner), dialogs_(dialogs) {
    setObjectName("VirtualModulePanel");
    display_ = new VirtualDisplay(module_, this);
    display_->setObjectName("VirtualDisplay");
    display_->move(0, 0);
    const int below = display_->height() + ButtonGap;

    menu_ = new QMenu(this);
    menu_->setObjectName("ModuleMenu");
    menu_->addAction("Save display image...", this, &VirtualModulePanel::SaveDisplayImage);
    menu_->addAction("Save picture...", this, &VirtualModulePanel::SavePictureFile);
    menu_->addAction("Save bus trace...", this, &VirtualModulePanel::SaveBusTrace);
    menu_->addAction("Power-cycle module", this, &VirtualModulePanel::PowerCycleModule);
    connect(display_, &VirtualDisplay::ContextMenuAsked, this, &VirtualModulePanel::ShowMenu);

    button_ = new QToolButton(this);
    button_->setObjectName("ModuleButton");
    button_->setGeometry(0, below, 90, ButtonHeight);
    button_->setText("Module");
    button_->setMenu(menu_);
    button_->setPopupMode(QToolButton::InstantPopup);

    resize(display_->width(), below + ButtonHeight);
}

void VirtualModulePanel::SetMenuEnabled(bool enabled) {
    for (QAction* action : menu_->actions()) {
        action->setEnabled(enabled);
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
    Save([&] { SavePng(path, display_->Image(4)); });
}

void VirtualModulePanel::SavePictureFile() {
    const QString path = dialogs_.SaveFileName("Save picture", "picture.bmp",
                                               "One-bit bitmaps for Show BMP (*.bmp);;PNG images (*.png)");
    if (path.isEmpty()) {
        return;
    }
    Save([&] { SavePicture(path, module_.Snapshot().VisiblePages()); });
}

void VirtualModulePanel::Save(const std::function<void()>& save) {
    try {
        save();
    } catch (const std::exception& error) {
        dialogs_.ShowException(QString::fromUtf8(error.what()));
    }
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
    Save([&] { recorder_.SaveVcd(QFile::encodeName(path).toStdString()); });
}

void VirtualModulePanel::PowerCycleModule() {
    if (runner_.IsRunning()) {
        return;
    }
    module_.PowerCycle();
    display_->Refresh();
}

}  // namespace lcd
