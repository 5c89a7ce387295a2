#include "VirtualModulePanel.h"

#include <QFileInfo>
#include <QMenu>
#include <QToolButton>
#include <exception>

#include "CommandRunner.h"
#include "Dialogs.h"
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
    menu_->addAction("Save image...", this, &VirtualModulePanel::SaveImage);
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

void VirtualModulePanel::SaveImage() {
    const QString path = dialogs_.SaveFileName("Save image", "module.png", "PNG images (*.png)");
    if (path.isEmpty()) {
        return;
    }
    // The chosen file gets the picture enlarged for a report; beside it, "-1x" holds the 128 x 64 dots.
    const QFileInfo target(path);
    const QString oneToOne = target.path() + "/" + target.completeBaseName() + "-1x.png";
    if (!display_->Image(4).save(path, "PNG") || !display_->Image(1).save(oneToOne, "PNG")) {
        dialogs_.ErrorBox(QString("Could not save the image to %1.").arg(path), QString());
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
    try {
        recorder_.SaveVcd(path.toStdString());
    } catch (const std::exception& error) {
        dialogs_.ShowException(QString::fromUtf8(error.what()));
    }
}

void VirtualModulePanel::PowerCycleModule() {
    if (runner_.IsRunning()) {
        return;
    }
    module_.PowerCycle();
    display_->Refresh();
}

}  // namespace lcd
