#pragma once

#include <QWidget>

class QMenu;
class QToolButton;

namespace lcd {

class BusRecorder;
class CommandRunner;
class Dialogs;
class ModuleModel;
class VirtualDisplay;

// The virtual module as the window shows it: the display, and below it the Module button whose menu saves
// the picture or the last command's bus trace and power-cycles the module. While a command runs, the
// trace and the module belong to it, so the menu is disabled.
class VirtualModulePanel : public QWidget {
    Q_OBJECT
  public:
    static constexpr int ButtonHeight = 25;
    static constexpr int ButtonGap = 8;  // between the display and the row of buttons under it

    VirtualModulePanel(ModuleModel& module, const BusRecorder& recorder, const CommandRunner& runner,
                       Dialogs& dialogs, QWidget* parent);

    VirtualDisplay& Display() const { return *display_; }
    void SetMenuEnabled(bool enabled);

  private:
    void SaveImage();
    void SaveBusTrace();
    void PowerCycleModule();
    void ShowMenu(const QPoint& globalPosition);

    ModuleModel& module_;
    const BusRecorder& recorder_;
    const CommandRunner& runner_;
    Dialogs& dialogs_;
    VirtualDisplay* display_;
    QMenu* menu_;
    QToolButton* button_;
};

}  // namespace lcd
