// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual module's wiring in the window: the Wiring fault menu, the fault gallery and the wiring check.

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "PanelFixture.h"
#include "panel/FaultGalleryDialog.h"

namespace lcd::testing {

// Qt Test runs these private slots in declaration order, and each slot ending in _data supplies
// the rows for the slot of the same name without that suffix, which reads them with QFETCH.
class WiringWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void menuOffersEveryFaultOneAtATime();
    void choosingAFaultShowsTheLastCommandThroughIt_data();
    void choosingAFaultShowsTheLastCommandThroughIt();
    void galleryGroupsThePicturesOfInitializeLCD();
    void galleryNamesTheLastCommandAndAClickWiresTheModule();
    void wiringCheckWaitsForNextOnEachStep();
    void stopEndsTheWiringCheckWhileItWaits();
    void checkTheModuleSaysWhatItFound_data();
    void checkTheModuleSaysWhatItFound();
};

namespace {

// Looks the action up by object name among the children of the menu named WiringFaultMenu, so the
// names passed in are the fault names such as "d3-low"; findChild gives nullptr when no action has
// that name.
QAction* FaultAction(const PanelFixture& panel, const char* name) {
    return panel.form->findChild<QMenu*>("WiringFaultMenu")->findChild<QAction*>(name);
}

// The picture the virtual module shows.
PageBuffer Shown(const PanelFixture& panel) {
    return panel.form->Module().Snapshot().VisiblePages();
}

// A PageBuffer holds 128 bytes per page, page p at bytes p*128 to p*128+127, and the range is
// half-open: PagesBlank(image, 1, 8) checks bytes 128 to 1023. An empty range, fromPage equal to
// toPage, gives true.
bool PagesBlank(const PageBuffer& image, std::size_t fromPage, std::size_t toPage) {
    for (std::size_t i = fromPage * 128; i < toPage * 128; ++i) {
        if (image[i] != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

void WiringWindowTest::menuOffersEveryFaultOneAtATime() {
    PanelFixture panel;
    auto* menu = panel.form->findChild<QMenu*>("WiringFaultMenu");
    QVERIFY(menu != nullptr);
    QAction* none = FaultAction(panel, "none");
    QVERIFY(none != nullptr);
    QCOMPARE(none->text(), QString("None"));
    QVERIFY(none->isChecked());
    QActionGroup* group = none->actionGroup();
    QVERIFY(group != nullptr && group->isExclusive());
    // The correct wiring, 16 stuck data lines, 28 swapped pairs, 8 control-line faults.
    QCOMPARE(group->actions().size(), 53);
    // A sample from each kind of fault: both stuck directions, swapped pairs and control-line
    // faults. Each must be checkable, belong to the same exclusive group as None, and start
    // unchecked.
    for (const char* name : {"d0-low", "d7-high", "d2-d5", "d6-d7", "cs-swapped", "cs-active-low", "cs1-open",
                             "cs2-open", "e-open", "di-stuck-low", "di-stuck-high", "e-di-swapped"}) {
        QAction* action = FaultAction(panel, name);
        QVERIFY2(action != nullptr && action->isCheckable() && action->actionGroup() == group, name);
        QVERIFY2(!action->isChecked(), name);
    }
    QCOMPARE(FaultAction(panel, "d3-low")->statusTip(),
             QString("data line 3 (pin 5 of the port, DB3 of the module) is open or shorted to ground"));

    FaultAction(panel, "d3-low")->trigger();
    QVERIFY(FaultAction(panel, "d3-low")->isChecked());
    QVERIFY(!none->isChecked());
    QCOMPARE(panel.form->Wiring().Fault(), (WiringFault{FaultKind::DataLow, 3, 0}));
    QVERIFY(panel.Find<QLabel>("StatusLine")
                ->text()
                .contains("The virtual module is wired with a fault: d3-low"));
    // Going back to None restores CorrectWiring and clears the fault text from the status line.
    none->trigger();
    QCOMPARE(panel.form->Wiring().Fault(), CorrectWiring);
    QVERIFY(!panel.Find<QLabel>("StatusLine")->text().contains("wired with a fault"));
}

// Each row gives a fault, whether the left and right controllers report display on once it is
// chosen, and whether the two halves of the picture trade places.
void WiringWindowTest::choosingAFaultShowsTheLastCommandThroughIt_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("leftOn");
    QTest::addColumn<bool>("rightOn");
    QTest::addColumn<bool>("halvesExchanged");
    // Initialize LCD's last line goes to page 6: set page 6 (0xBE) loses bit 7 and arrives as display off.
    QTest::newRow("d7-low") << "d7-low" << false << false << false;
    // Every write meant for one half reaches the other.
    QTest::newRow("cs-swapped") << "cs-swapped" << true << true << true;
    // The left controller never takes the display-on instruction.
    QTest::newRow("cs1-open") << "cs1-open" << false << true << false;
}

// Initialize LCD runs once with correct wiring. No command is run after the fault is chosen, so
// the new snapshot shows what choosing the fault alone does to the module.
void WiringWindowTest::choosingAFaultShowsTheLastCommandThroughIt() {
    QFETCH(QString, fault);
    QFETCH(bool, leftOn);
    QFETCH(bool, rightOn);
    QFETCH(bool, halvesExchanged);
    PanelFixture panel;
    panel.SetDelay("0");
    QVERIFY(panel.ClickAndWait("Button2"));
    const PageBuffer correct = Shown(panel);

    FaultAction(panel, qPrintable(fault))->trigger();
    const ModuleSnapshot rewired = panel.form->Module().Snapshot();
    // Controller 0 is the left half and controller 1 the right, as the cs1-open row shows: only
    // the left one stays off.
    QCOMPARE(rewired.controllers[0].displayOn, leftOn);
    QCOMPARE(rewired.controllers[1].displayOn, rightOn);
    // Each page's 128 columns split at column 64. For example, at page 2, column 5, image[261]
    // must equal correct[325], and image[325] must equal correct[261].
    if (halvesExchanged) {
        const PageBuffer image = rewired.VisiblePages();
        for (std::size_t page = 0; page < 8; ++page) {
            for (std::size_t column = 0; column < 64; ++column) {
                QCOMPARE(image[page * 128 + column], correct[page * 128 + 64 + column]);
                QCOMPARE(image[page * 128 + 64 + column], correct[page * 128 + column]);
            }
        }
    }

    // Going back to None must bring back the correct picture byte for byte.
    FaultAction(panel, "none")->trigger();
    QCOMPARE(Shown(panel), correct);
}

void WiringWindowTest::galleryGroupsThePicturesOfInitializeLCD() {
    PanelFixture panel;
    panel.form->findChild<QAction*>("FaultGalleryAction")->trigger();
    auto* gallery = panel.form->findChild<FaultGalleryDialog*>("FaultGallery");
    QVERIFY(gallery != nullptr);
    QVERIFY(gallery->findChild<QLabel*>("Heading")->text().startsWith("What Initialize LCD shows"));

    // Entries are found by the object name GalleryEntry, and the first one must hold the button
    // for the correct wiring.
    const QList<QWidget*> entries = gallery->findChildren<QWidget*>("GalleryEntry");
    QVERIFY(!entries.isEmpty());
    QVERIFY2(entries.front()->findChild<QPushButton*>("none") != nullptr, "the correct wiring comes first");
    int buttons = 0;
    for (QWidget* entry : entries) {
        // 256 by 128 is twice the 128 by 64 of eight pages of 128 columns.
        QCOMPARE(entry->findChild<QLabel*>("Picture")->pixmap().size(), QSize(256, 128));
        buttons += static_cast<int>(entry->findChildren<QPushButton*>().size());
    }
    // The total matches the 53 actions in the Wiring menu.
    QCOMPARE(buttons, 53);

    // Initialize LCD selects one half at a time, where swapped and active-low selects both exchange them.
    QWidget* selects = gallery->findChild<QPushButton*>("cs-swapped")->parentWidget();
    QVERIFY(selects->findChild<QPushButton*>("cs-active-low") != nullptr);
    QCOMPARE(selects->findChildren<QPushButton*>().size(), 2);
    QCOMPARE(selects->findChild<QLabel*>("TellApart")->text(),
             QString("the wiring check tells these apart."));
    // A dark display: the display-on instruction never arrives.
    QWidget* dark = gallery->findChild<QPushButton*>("e-open")->parentWidget();
    for (const char* name : {"d0-low", "d6-high", "di-stuck-high", "d7-low"}) {
        QVERIFY2(dark->findChild<QPushButton*>(name) != nullptr, name);
    }
    QVERIFY(dark->findChild<QLabel*>("TellApart")->text().startsWith("the wiring check splits these into"));
}

// Draw Picture runs first and Initialize LCD last, so the heading must name Initialize LCD.
void WiringWindowTest::galleryNamesTheLastCommandAndAClickWiresTheModule() {
    PanelFixture panel;
    panel.SetDelay("0");
    QVERIFY(panel.ClickAndWait("Button5"));  // Draw Picture, on a display that is still off
    QVERIFY(panel.ClickAndWait("Button2"));
    const PageBuffer correct = Shown(panel);
    panel.form->findChild<QAction*>("FaultGalleryAction")->trigger();
    auto* gallery = panel.form->findChild<FaultGalleryDialog*>("FaultGallery");
    QVERIFY(gallery->findChild<QLabel*>("Heading")->text().startsWith("What Initialize LCD shows"));

    // The click closes the gallery, sets the wiring and checks the matching menu action, keeping
    // the menu and the gallery in step.
    QTest::mouseClick(gallery->findChild<QPushButton*>("cs-swapped"), Qt::LeftButton);
    QVERIFY(!gallery->isVisible());
    QCOMPARE(panel.form->Wiring().Fault(), (WiringFault{FaultKind::CsSwapped, 0, 0}));
    QVERIFY(FaultAction(panel, "cs-swapped")->isChecked());
    const PageBuffer swapped = Shown(panel);
    // Byte 0 and byte 64 are the first columns of the two halves of page 0, and they trade places.
    QCOMPARE(swapped[64], correct[0]);  // "P" of the banner's first line, now in the right half
    QCOMPARE(swapped[0], correct[64]);
    QVERIFY(swapped != correct);

    // A new command closes the gallery. QTRY waits up to 60 s until no FaultGallery child is left,
    // and a reopened gallery then names Draw Picture.
    QVERIFY(panel.ClickAndWait("Button5"));
    QTRY_VERIFY_WITH_TIMEOUT(panel.form->findChild<FaultGalleryDialog*>("FaultGallery") == nullptr, 60000);
    panel.form->findChild<QAction*>("FaultGalleryAction")->trigger();
    gallery = panel.form->findChild<FaultGalleryDialog*>("FaultGallery");
    QVERIFY(gallery->findChild<QLabel*>("Heading")->text().startsWith("What Draw Picture shows"));
}

// The check has three steps. At each one Next becomes enabled and the test looks at the picture
// before it clicks Next.
void WiringWindowTest::wiringCheckWaitsForNextOnEachStep() {
    PanelFixture panel;
    panel.SetDelay("0");
    auto* next = panel.Find<QPushButton>("NextButton");
    auto* status = panel.Find<QLabel>("StatusLine");
    QVERIFY(!next->isEnabled());
    QSignalSpy ended(panel.form.get(), &TForm1::CommandEnded);
    panel.form->findChild<QAction*>("WiringCheckAction")->trigger();

    QTRY_VERIFY_WITH_TIMEOUT(next->isEnabled(), 60000);
    QVERIFY(
        status->text().contains("Wiring check, step 1 of 3 (Halves): a correctly wired module shows LEFT"));
    // Step 1 draws only on page 0, so every other page is blank.
    QVERIFY(!PagesBlank(Shown(panel), 0, 1));
    QVERIFY(PagesBlank(Shown(panel), 1, 8));
    QTest::mouseClick(next, Qt::LeftButton);

    QTRY_VERIFY_WITH_TIMEOUT(next->isEnabled() && status->text().contains("step 2 of 3"), 60000);
    // Byte 0 is 0x01 and byte 127 is 0x80, so the staircase runs across page 0 from the lowest bit
    // to the highest.
    QCOMPARE(Shown(panel)[0], std::uint8_t{0x01});  // step 0 of the staircase: data line 0 alone
    QCOMPARE(Shown(panel)[127], std::uint8_t{0x80});
    QTest::mouseClick(next, Qt::LeftButton);

    QTRY_VERIFY_WITH_TIMEOUT(next->isEnabled() && status->text().contains("step 3 of 3"), 60000);
    QVERIFY(PagesBlank(Shown(panel), 0, 4));  // TOP moved from the top page to the middle
    QVERIFY(!PagesBlank(Shown(panel), 4, 5));
    // CommandEnded has not fired yet: the check is still waiting on its last step.
    QCOMPARE(ended.count(), 0);
    QTest::mouseClick(next, Qt::LeftButton);

    // wait returns false if the signal came before waiting began, and the count check covers that
    // case.
    QVERIFY(ended.wait(60000) || ended.count() == 1);
    // The first argument of the first emission is the command's outcome.
    QCOMPARE(ended.front().front().value<CommandRunner::Outcome>(), CommandRunner::Outcome::Done);
    QVERIFY(!next->isEnabled());
    QVERIFY(status->text().contains("Wiring check done"));
}

// Stop is pressed while the check waits on step 1. It must end the command as Stopped and disable
// Next again.
void WiringWindowTest::stopEndsTheWiringCheckWhileItWaits() {
    PanelFixture panel;
    panel.SetDelay("0");
    auto* next = panel.Find<QPushButton>("NextButton");
    QSignalSpy ended(panel.form.get(), &TForm1::CommandEnded);
    panel.form->findChild<QAction*>("WiringCheckAction")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(next->isEnabled(), 60000);
    QTest::mouseClick(panel.Find<QPushButton>("StopButton"), Qt::LeftButton);
    QVERIFY(ended.wait(60000) || ended.count() == 1);
    QCOMPARE(ended.front().front().value<CommandRunner::Outcome>(), CommandRunner::Outcome::Stopped);
    QVERIFY(!next->isEnabled());
}

void WiringWindowTest::checkTheModuleSaysWhatItFound_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("said");
    QTest::newRow("whole")
        << "none"
        << "The module is whole: both controllers answer, their display follows on and off, and "
           "every byte of their RAM reads back as written.";
    QTest::newRow("a line stuck")
        << "d5-low"
        << "DB5 reads 0 wherever 1 was written: check the wire to DB5 (open, or shorted "
           "to ground).";
}

// On the virtual module alone, wired as chosen: the verdict in a box, the module cleared and on.
void WiringWindowTest::checkTheModuleSaysWhatItFound() {
    // The fault is chosen before the check runs, so the verdict reflects that wiring.
    QFETCH(QString, fault);
    QFETCH(QString, said);
    PanelFixture panel;
    panel.SetDelay("0");
    FaultAction(panel, qPrintable(fault))->trigger();
    QSignalSpy ended(panel.form.get(), &TForm1::CommandEnded);
    // TriggerModuleMenu returns false when no module menu entry has that text, which fails the
    // test here.
    QVERIFY(panel.TriggerModuleMenu("Check the module"));
    QVERIFY(ended.wait(60000) || ended.count() == 1);
    QCOMPARE(ended.front().front().value<CommandRunner::Outcome>(), CommandRunner::Outcome::Done);
    // panel.shown records the dialogs the form raised. Exactly one is expected, a message whose
    // text is the verdict from the row.
    QCOMPARE(panel.shown.size(), 1);
    QCOMPARE(panel.shown.front().kind, QString("message"));
    QCOMPARE(panel.shown.front().text, said);
    QVERIFY(panel.Find<QLabel>("StatusLine")->text().contains("Check the module done"));
}

}  // namespace lcd::testing

// QTEST_MAIN builds the application object and runs every private slot of WiringWindowTest.
QTEST_MAIN(lcd::testing::WiringWindowTest)

#include "WiringWindowTest.moc"
