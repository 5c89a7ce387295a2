#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "FakeDialogs.h"
#include "NoPortSystemCalls.h"
#include "SteppingCounter.h"
#include "panel/Unit1.h"

namespace lcd::testing {

// A window on a machine without a port, whose boxes are answered at once and kept in `shown`. Its bus
// waits on a counter that moves on 250 ns at each read, so time stamps and timing verdicts do not depend on
// the machine's speed.
struct PanelFixture {
    PanelFixture() {
        auto fake = std::make_unique<FakeDialogs>(shown);
        dialogs = fake.get();
        form = std::make_unique<TForm1>(std::move(fake), &noPort, counter);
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

    // Clicks a button and waits for the command it starts to end; false if it did not end in time.
    bool ClickAndWait(const char* button, int timeoutMs = 60000) const {
        QSignalSpy ended(form.get(), &TForm1::CommandEnded);
        QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton);
        return !form->Runner().IsRunning() || ended.count() > 0 || ended.wait(timeoutMs);
    }

    NoPortSystemCalls noPort;
    SteppingCounter counter{250};
    QList<FakeDialogs::Shown> shown;
    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<TForm1> form;
};

}  // namespace lcd::testing
