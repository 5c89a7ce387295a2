// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "AdvancingSleep.h"
#include "FakeDialogs.h"
#include "NoPortSystemCalls.h"
#include "SteppingCounter.h"
#include "panel/Unit1.h"

namespace lcd::testing {

// A window on a machine without a port, whose boxes are answered at once and kept in `shown`. Its bus
// waits on a counter that moves on 250 ns at each read, so time stamps and timing verdicts do not depend on
// the machine's speed; a play's sleep moves that counter on by the time slept, unless the test hands in
// a sleep of its own.
struct PanelFixture {
    explicit PanelFixture(const FrameSleep* playSleep = nullptr) {
        auto fake = std::make_unique<FakeDialogs>(shown);
        dialogs = fake.get();
        form = std::make_unique<TForm1>(std::move(fake), &noPort, counter,
                                        playSleep != nullptr ? *playSleep : sleep);
    }

    template <typename Widget>
    Widget* Find(const char* name) const {
        return form->findChild<Widget*>(name);
    }

    // Where a control sits in the window, however deep it is placed.
    QRect InWindow(const QWidget& control) const {
        return QRect(control.mapTo(form.get(), QPoint(0, 0)), control.size());
    }

    void SetDelay(const QString& text) const { Find<QLineEdit>("Edit1")->setText(text); }

    // Clicks a button and waits for the command it starts to end. False, with the reason in the test's
    // log, when the click started no command (the button was disabled, or the window refused before
    // starting one) or the command did not end in time.
    [[nodiscard]] bool ClickAndWait(const char* button, int timeoutMs = 60000) const {
        QSignalSpy ended(form.get(), &TForm1::CommandEnded);
        QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton);
        // The outcome comes back through the event loop, which a click turns only with a mouse delay
        // set: a command that started has ended by then or is still running, however fast it is.
        if (ended.count() > 0) {
            return true;
        }
        if (!form->Runner().IsRunning()) {
            qWarning("the click on %s started no command", button);
            return false;
        }
        if (!ended.wait(timeoutMs)) {
            qWarning("the command of %s did not end within %d ms", button, timeoutMs);
            return false;
        }
        return true;
    }

    // Clicks a button that must answer at once without starting a command; false, with the reason in
    // the test's log, when it started one.
    [[nodiscard]] bool ClickStartingNoCommand(const char* button) const {
        QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton);
        if (form->Runner().IsRunning()) {
            qWarning("the click on %s started a command", button);
            return false;
        }
        return true;
    }

    // The entry of the virtual module's menu with that text, or null.
    QAction* ModuleMenuAction(const QString& text) const {
        for (QAction* action : form->findChild<QMenu*>("ModuleMenu")->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }
    // Chooses that entry; false, with the reason in the test's log, when the menu has none.
    [[nodiscard]] bool TriggerModuleMenu(const QString& text) const {
        QAction* action = ModuleMenuAction(text);
        if (action == nullptr) {
            qWarning("the module menu has no entry %s", qPrintable(text));
            return false;
        }
        action->trigger();
        return true;
    }

    NoPortSystemCalls noPort;
    SteppingCounter counter{250};
    AdvancingSleep sleep{counter};
    QList<FakeDialogs::Shown> shown;
    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<TForm1> form;
};

}  // namespace lcd::testing
