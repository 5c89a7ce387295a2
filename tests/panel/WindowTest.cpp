// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <set>

#include "BusTransactions.h"
#include "ModalAnswer.h"
#include "PanelFixture.h"
#include "ScriptedBoard.h"
#include "panel/VirtualDisplay.h"

namespace lcd::testing {

// Qt Test suite that checks the main window TForm1 and the virtual LCD module behind it, either
// through PanelFixture or by building the form directly over a fake system-call layer and fake or
// real dialogs. Data-driven rows pin each original control's class, caption, geometry and tab
// order, and other slots check that the added panel widgets sit inside the window without covering
// anything. The Start Driver slots cover each way a port can be found, chosen, cancelled or
// missed. Command slots use the Delay text to set the bus timing, then check the recorded writes,
// the status line, stopping and closing mid-command. Every slot builds its own fixture or form, so
// no state carries from one test to the next; within a slot, the Delay must be set before the
// command that uses it.
class WindowTest : public QObject {
    Q_OBJECT
  private slots:
    void controls_data();
    void controls();
    void tabOrder();
    void windowCaptionAndBounds();
    void virtualDisplayCoversNoControl();
    void startDriverFailureShowsItsBoxOncePerPress();
    void startDriverBoxIsAnErrorBoxWithOneOkButton();
    void statusLineTellsThePortAndTheTimingVerdict_data();
    void statusLineTellsThePortAndTheTimingVerdict();
    void openPortGetsTheWritesAndTheVirtualDisplayToo();
    void theOnlyPortElsewhereOpensThroughItsDevice();
    void startDriverFindsTheArduinoBridgeAfterTheParallelPort();
    void severalPortsElsewhereAskOnceWhichOne();
    void cancellingTheChoiceOpensNoPort();
    void theChoiceIsARealListDialog();
    void clearDisplayBlanksPowerUpGarbage();
    void badDelayReportsTheConversionErrorAndSendsNothing_data();
    void badDelayReportsTheConversionErrorAndSendsNothing();
    void stopEndsALongCommandLeavingTheBusClean();
    void closingMidCommandExitsCleanly();
    void moduleMenuSavesImageAndTraceAndPowerCycles();
};

// Each row tag is also the control's objectName, because controls() looks the widget up by the
// current data tag; renaming a control on the form means renaming its row. Geometry is in the
// form's coordinates, since these controls are its direct children.
void WindowTest::controls_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("Label2") << "QLabel"
                            << "Press this 1st" << QRect(0, 48, 62, 13);
    QTest::newRow("Label3") << "QLabel"
                            << "Then this" << QRect(0, 96, 44, 13);
    QTest::newRow("Button1") << "QPushButton"
                             << "StartDriver" << QRect(72, 40, 75, 25);
    QTest::newRow("Button2") << "QPushButton"
                             << "Initialize LCD" << QRect(72, 88, 75, 25);
    QTest::newRow("Button3") << "QPushButton"
                             << "Clear Display" << QRect(168, 40, 75, 25);
    QTest::newRow("Button4") << "QPushButton"
                             << "Write Text" << QRect(72, 200, 75, 25);
    QTest::newRow("Memo1") << "QPlainTextEdit"
                           << "Memo1" << QRect(160, 200, 217, 129);
    QTest::newRow("Button5") << "QPushButton"
                             << "Draw Picture" << QRect(72, 352, 75, 25);
    QTest::newRow("CheckBox1") << "QCheckBox"
                               << "Small Font" << QRect(160, 176, 97, 17);
    QTest::newRow("Button6") << "QPushButton"
                             << "Test" << QRect(216, 112, 75, 25);
    QTest::newRow("Button7") << "QPushButton"
                             << "Open BMP" << QRect(336, 16, 75, 25);
    QTest::newRow("Button8") << "QPushButton"
                             << "Show BMP" << QRect(336, 56, 75, 25);
    QTest::newRow("Label1") << "QLabel"
                            << "Delay:" << QRect(56, 424, 30, 13);
    QTest::newRow("Edit1") << "QLineEdit"
                           << "1" << QRect(88, 416, 121, 21);
}

// QAbstractButton covers both QPushButton and QCheckBox. Any other widget class yields an empty
// string, so an unexpected class fails the text comparison instead of crashing.
QString TextOf(QWidget* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        return button->text();
    }
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return label->text();
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        return memo->toPlainText();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        return edit->text();
    }
    return {};
}

void WindowTest::controls() {
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QRect, geometry);
    PanelFixture panel;
    auto* control = panel.form->findChild<QWidget*>(QTest::currentDataTag());
    QVERIFY(control != nullptr);
    // className is the exact runtime class, so a subclass of the expected widget would fail here.
    QCOMPARE(control->metaObject()->className(), kind);
    QCOMPARE(TextOf(control), text);
    QCOMPARE(control->geometry(), geometry);
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        QVERIFY(!box->isChecked());
    }
    // The caption must fit its control in the font the window uses.
    if (!qobject_cast<QPlainTextEdit*>(control) && !qobject_cast<QLineEdit*>(control)) {
        // Buttons lose 6 pixels to their frame and check boxes 20 to their indicator, while labels
        // get their whole width. For example, "StartDriver" must fit in 75 - 6 = 69 pixels and
        // "Small Font" in 97 - 20 = 77.
        const int room = qobject_cast<QPushButton*>(control) ? geometry.width() - 6
                         : qobject_cast<QCheckBox*>(control) ? geometry.width() - 20
                                                             : geometry.width();
        QVERIFY2(control->fontMetrics().horizontalAdvance(text) <= room, qPrintable(text + " is cut"));
    }
}

// Only the names in expected are collected, each only on its first visit, so labels and unnamed
// helper widgets in the chain are skipped.
void WindowTest::tabOrder() {
    PanelFixture panel;
    const QStringList expected{"Button1",   "Button2", "Button3", "Button4", "Memo1", "Button5",
                               "CheckBox1", "Button6", "Button7", "Button8", "Edit1"};
    const std::set<QString> tabStops(expected.begin(), expected.end());
    QStringList chain;
    QWidget* widget = panel.Find<QWidget>("Button1");
    // The focus chain is circular, so the 200-step bound ends the walk even when some expected
    // control is never reached; the comparison then fails instead of looping.
    for (int i = 0; i < 200 && chain.size() < expected.size(); ++i, widget = widget->nextInFocusChain()) {
        if (tabStops.count(widget->objectName()) != 0 && !chain.contains(widget->objectName())) {
            chain << widget->objectName();
        }
    }
    QCOMPARE(chain, expected);
    // Label1 must never take focus, or tabbing would stop on the Delay caption.
    QCOMPARE(panel.Find<QLabel>("Label1")->focusPolicy(), Qt::NoFocus);
}

void WindowTest::windowCaptionAndBounds() {
    PanelFixture panel;
    QCOMPARE(panel.form->objectName(), QString("Form1"));
    QCOMPARE(panel.form->windowTitle(), QString("LCD Test for KS0108 / HD61202"));
    // The frame geometry includes the window decorations and is only known once the window is
    // shown and exposed, hence the wait before comparing.
    panel.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.form.get()));
    QCOMPARE(panel.form->frameGeometry(), QRect(234, 218, 685, 549));
    // The window background must use the same colour as the buttons.
    QCOMPARE(panel.form->palette().color(QPalette::Window), panel.form->palette().color(QPalette::Button));
}

// For each added widget, the test checks that it lies inside the form, overlaps none of the
// original controls and is not hidden under another widget. Finally it checks that the virtual
// display has room for at least 256 by 128 pixels.
void WindowTest::virtualDisplayCoversNoControl() {
    PanelFixture panel;
    panel.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.form.get()));
    const QStringList ours{"VirtualModulePanel", "VirtualDisplay", "ModuleButton", "StopButton",
                           "NextButton",         "Progress",       "StatusLine"};
    for (const QString& name : ours) {
        auto* added = panel.form->findChild<QWidget*>(name);
        QVERIFY2(added != nullptr, qPrintable(name));
        // InWindow maps the widget's rectangle into form coordinates, because some added widgets
        // sit inside VirtualModulePanel, where geometry() would be relative to that parent.
        const QRect place = panel.InWindow(*added);
        QVERIFY2(panel.form->rect().contains(place), qPrintable(name + " is outside the window"));
        // Only direct children are compared, since their geometry() is already in the same form
        // coordinates as place. Added widgets, the bitmap preview and unnamed helpers are skipped.
        for (QWidget* control : panel.form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (ours.contains(control->objectName()) || control->objectName() == "BitmapPreview" ||
                control->objectName().isEmpty()) {
                continue;
            }
            QVERIFY2(!place.intersects(control->geometry()),
                     qPrintable(name + " covers " + control->objectName()));
        }
        // Nothing is stacked over it: a click at its middle reaches it or a control inside it.
        QWidget* hit = panel.form->childAt(place.center());
        QVERIFY2(hit == added || added->isAncestorOf(hit), qPrintable(name + " is covered"));
    }
    QVERIFY(panel.form->Display().width() >= 256 && panel.form->Display().height() >= 128);
}

void WindowTest::startDriverFailureShowsItsBoxOncePerPress() {
    PanelFixture panel;
    // The default fixture offers no port, so each press must fail and add exactly one box: one
    // entry after the first press, two after the second.
    for (int press = 1; press <= 2; ++press) {
        QTest::mouseClick(panel.Find<QPushButton>("Button1"), Qt::LeftButton);
        QCOMPARE(panel.shown.size(), press);
        QCOMPARE(panel.shown.last().kind, QString("error"));
        QCOMPARE(panel.shown.last().text, QString("Could not open the DriverLINX driver."));
        // Each way's reason and what helps it, then the way on.
        const QString detail = panel.shown.last().detail;
        QVERIFY(detail.contains("parallel-port driver"));
        QVERIFY(detail.contains("CAP_SYS_RAWIO"));
        QVERIFY(detail.endsWith("\n\nUntil a port opens, every command drives the virtual module alone."));
        QVERIFY(!detail.contains("What can help"));
        QVERIFY(detail.contains("Arduino bridge"));
        QVERIFY2(detail.size() < 600, qPrintable(detail));  // three ways' reasons, read whole
    }
    // After the failure the driver stays inactive, but DriverPath has still been set to the
    // executable's folder.
    QVERIFY(!panel.form->DLPortIO1.ActiveHW());
    QCOMPARE(panel.form->DLPortIO1.DriverPath, QCoreApplication::applicationDirPath().toStdString());
    // A failed start must leave every command button usable, so the virtual module can still be
    // driven.
    for (const char* button :
         {"Button1", "Button2", "Button3", "Button4", "Button5", "Button6", "Button7", "Button8"}) {
        QVERIFY2(panel.Find<QPushButton>(button)->isEnabled(), button);
    }
    panel.SetDelay("0");
    QVERIFY(panel.ClickAndWait("Button3"));
    // 4266 writes is a whole Clear: 2 instructions of 5 writes, then 8 pages of 4 instructions of
    // 5 writes and 128 bytes of 4 writes each, so 10 + 8 x (20 + 512) = 4266.
    QCOMPARE(panel.form->Recorder().StepCount(), std::size_t{4266});
}

// Passing nullptr for the dialogs makes the form show a real QMessageBox. The ModalAnswer callback
// records text, button count and icon only from a message box, then accepts it.
void WindowTest::startDriverBoxIsAnErrorBoxWithOneOkButton() {
    NoPortSystemCalls noPort;
    TForm1 form(nullptr, &noPort);
    QString text;
    int buttons = 0;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    ModalAnswer answer([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) {
            return false;
        }
        text = box->text();
        buttons = static_cast<int>(box->buttons().size());
        icon = box->icon();
        box->accept();
        return true;
    });
    // Button1Click is called directly, so no mouse event or fixture wiring is involved.
    form.Button1Click();
    QVERIFY2(answer.Answered(), qPrintable(answer.OnScreen()));
    QCOMPARE(text, QString("Could not open the DriverLINX driver."));
    QCOMPARE(buttons, 1);
    QCOMPARE(icon, QMessageBox::Critical);
}

// Reads the status label's current text; callers compare substrings because it carries several
// notes at once.
QString StatusOf(const PanelFixture& panel) {
    return panel.Find<QLabel>("StatusLine")->text();
}

void WindowTest::statusLineTellsThePortAndTheTimingVerdict_data() {
    QTest::addColumn<QString>("delay");
    QTest::addColumn<QString>("verdict");
    // The fixture's counter moves on 250 ns at each read: with a Delay of n us the writes of a Clear
    // come exactly 1000 n + 250 ns apart. E is high from one write to the next, so at Delay 0 each of the
    // Clear's 1058 pulses (2 + 8 x (4 + 128) transactions) lasts 250 ns; every other interval spans two
    // writes or more, 500 ns and up, and breaks no rule.
    QTest::newRow("delay 5") << "5" << QString();
    // With Delay 1 the writes come 1250 ns apart, so even a single-write E pulse is above the 450
    // ns minimum.
    QTest::newRow("delay 1") << "1" << QString();
    QTest::newRow("delay 0") << "0"
                             << "E high lasted 250 ns where 450 ns is the minimum (1058 times)";
}

// An empty verdict means the status must not complain about a minimum. Otherwise it must quote the
// exact violation and advise raising the Delay.
void WindowTest::statusLineTellsThePortAndTheTimingVerdict() {
    QFETCH(QString, delay);
    QFETCH(QString, verdict);
    PanelFixture panel;
    // Before any command, the status line already says that no port is open.
    QVERIFY(StatusOf(panel).startsWith("no port open: writes go to the virtual display only"));
    panel.SetDelay(delay);
    QVERIFY(panel.ClickAndWait("Button3"));
    const QString status = StatusOf(panel);
    QVERIFY2(status.contains("Clear Display done"), qPrintable(status));
    if (verdict.isEmpty()) {
        QVERIFY2(!status.contains("minimum"), qPrintable(status));
    } else {
        QVERIFY2(status.contains(verdict), qPrintable(status));
        QVERIFY2(status.contains("raise the Delay"), qPrintable(status));
    }
}

// Parport0SystemCalls supplies a port at 0x378 through /dev/parport0, so Start Driver must open it
// without showing any dialog.
void WindowTest::openPortGetsTheWritesAndTheVirtualDisplayToo() {
    Parport0SystemCalls parport;
    QList<FakeDialogs::Shown> shown;
    TForm1 form(std::make_unique<FakeDialogs>(shown), &parport);
    form.Button1Click();
    QVERIFY(shown.isEmpty());
    QVERIFY(form.DLPortIO1.ActiveHW());
    QVERIFY(form.findChild<QLabel*>("StatusLine")->text().startsWith("port at 0x378 through /dev/parport0"));
    form.findChild<QLineEdit*>("Edit1")->setText("0");
    // Button3Click returns before the command ends, so the spy waits for CommandEnded before
    // counting.
    QSignalSpy ended(&form, &TForm1::CommandEnded);
    form.Button3Click();
    QVERIFY(ended.wait(60000));
    // Each recorded step matches one register write: 4 writes when the port opens, then the 4266
    // of the Clear. The recorder still counting 4266 shows that the virtual module received the
    // same writes.
    QCOMPARE(parport.registerWrites, 4 + 4266);  // the opening's idle state, then Clear Display
    QCOMPARE(form.Recorder().StepCount(), std::size_t{4266});
}

void WindowTest::theOnlyPortElsewhereOpensThroughItsDevice() {
    // The status shows the first number of the port's line, 53264, in hex as 0xd010, and the port
    // opens through the matching /dev node.
    KnownParportsSystemCalls card(std::map<std::string, std::string>{{"parport0", "53264\t53272\n"}});
    QList<FakeDialogs::Shown> shown;
    TForm1 form(std::make_unique<FakeDialogs>(shown), &card);
    form.Button1Click();
    QVERIFY(shown.isEmpty());
    QCOMPARE(card.opened, (std::vector<std::string>{"/dev/parport0"}));
    const QString status = form.findChild<QLabel*>("StatusLine")->text();
    QVERIFY2(status.startsWith("port at 0xd010 through /dev/parport0"), qPrintable(status));
}

// No parallel port, and a board on /dev/ttyACM0 that greets as the bridge does.
void WindowTest::startDriverFindsTheArduinoBridgeAfterTheParallelPort() {
    // The board answers any write with the greeting frame. The raw pointer is taken before
    // ownership moves into the returned ByteLink, and the board owns the callback that holds it.
    NoPortSystemCalls kernel;
    kernel.serialDevices = {"/dev/ttyACM0"};
    kernel.openSerial = [](const std::string&, long) {
        auto board = std::make_unique<ScriptedBoard>();
        board->onWrite = [raw = board.get()](const Bytes&) { raw->Answer(frames::Greeting); };
        return std::unique_ptr<ByteLink>(std::move(board));
    };
    QList<FakeDialogs::Shown> shown;
    TForm1 form(std::make_unique<FakeDialogs>(shown), &kernel);
    form.Button1Click();
    QVERIFY(shown.isEmpty());
    const QString status = form.findChild<QLabel*>("StatusLine")->text();
    QVERIFY2(status.startsWith("Arduino bridge on /dev/ttyACM0, firmware 1"), qPrintable(status));
}

// Two ports and neither at 0x378, so the user is asked once. chooseAnswer picks the second entry,
// and the list offered is recorded in detail, one line per port.
void WindowTest::severalPortsElsewhereAskOnceWhichOne() {
    KnownParportsSystemCalls cards({{"parport0", "53264\t53272\n"}, {"parport1", "53280\t53288\n"}});
    QList<FakeDialogs::Shown> shown;
    auto dialogs = std::make_unique<FakeDialogs>(shown);
    dialogs->chooseAnswer = "/dev/parport1 (at 0xd020)";
    TForm1 form(std::move(dialogs), &cards);
    form.Button1Click();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, QString("choice"));
    QCOMPARE(shown[0].detail, QString("/dev/parport0 (at 0xd010)\n/dev/parport1 (at 0xd020)"));
    QVERIFY(form.findChild<QLabel*>("StatusLine")->text().startsWith("port at 0xd020 through /dev/parport1"));
    // After closing, a second Start Driver reopens parport1 without asking again: shown stays at
    // one entry and the device is opened twice.
    form.DLPortIO1.CloseDriver();
    form.Button1Click();
    QCOMPARE(shown.size(), 1);  // the choice holds
    QCOMPARE(cards.opened, (std::vector<std::string>{"/dev/parport1", "/dev/parport1"}));
}

// This FakeDialogs is given no chooseAnswer, and the test expects the choice to count as
// cancelled. Nothing is opened, and an error box follows with the reason and the note that Direct
// I/O was not tried.
void WindowTest::cancellingTheChoiceOpensNoPort() {
    KnownParportsSystemCalls cards({{"parport0", "53264\t53272\n"}, {"parport1", "53280\t53288\n"}});
    QList<FakeDialogs::Shown> shown;
    TForm1 form(std::make_unique<FakeDialogs>(shown), &cards);
    form.Button1Click();
    QVERIFY(!form.DLPortIO1.ActiveHW());
    QVERIFY(cards.opened.empty());
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[1].text, QString("Could not open the DriverLINX driver."));
    QVERIFY2(
        shown[1].detail.contains("several parallel ports (parport0 at 0xd010, parport1 at 0xd020) and none "
                                 "at 0x378"),
        qPrintable(shown[1].detail));
    QVERIFY(shown[1].detail.contains("Direct I/O: not tried"));
}

// This uses a real QInputDialog. Port lines here carry a single number, which must still parse.
// offered.value(1) is empty when fewer than two items are offered, so the comparisons below fail
// instead of crashing.
void WindowTest::theChoiceIsARealListDialog() {
    KnownParportsSystemCalls cards({{"parport0", "53264\n"}, {"parport1", "53280\n"}});
    TForm1 form(nullptr, &cards);
    QStringList offered;
    ModalAnswer answer([&](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        if (dialog == nullptr) {
            return false;
        }
        offered = dialog->comboBoxItems();
        dialog->setTextValue(offered.value(1));
        dialog->accept();
        return true;
    });
    form.Button1Click();
    QVERIFY2(answer.Answered(), qPrintable(answer.OnScreen()));
    QCOMPARE(offered, QStringList({"/dev/parport0 (at 0xd010)", "/dev/parport1 (at 0xd020)"}));
    QCOMPARE(cards.opened, (std::vector<std::string>{"/dev/parport1"}));
}

void WindowTest::clearDisplayBlanksPowerUpGarbage() {
    PanelFixture panel;
    // Every byte of every controller's RAM must be zero for the display to count as blank.
    const auto ramIsBlank = [&panel] {
        for (const ControllerState& controller : panel.form->Module().Snapshot().controllers) {
            for (std::uint8_t byte : controller.ram) {
                if (byte != 0) {
                    return false;
                }
            }
        }
        return true;
    };
    // The fresh module must start with nonzero RAM, or the Clear below would prove nothing.
    QVERIFY2(!ramIsBlank(), "power-up should leave garbage in the RAM");
    panel.SetDelay("0");
    QVERIFY(panel.ClickAndWait("Button3"));
    QVERIFY(ramIsBlank());
    QVERIFY(panel.shown.isEmpty());
}

// Each row is text that does not convert to an integer. The expected message quotes the input,
// with control characters shown as their Unicode control pictures.
void WindowTest::badDelayReportsTheConversionErrorAndSendsNothing_data() {
    QTest::addColumn<QString>("delay");
    QTest::addColumn<QString>("text");
    QTest::newRow("letters") << "abc"
                             << "'abc' is not a valid integer value";
    // A pasted NUL or escape shows as its control picture (U+2400, U+241B) and the text goes on after it.
    QTest::newRow("pasted NUL") << QString("1") + QChar(0) + "2"
                                << QString::fromUtf8(
                                       "'1\u2400"
                                       "2' is not a valid integer value");
    QTest::newRow("escape") << QString("\x1B[2J")
                            << QString::fromUtf8("'\u241B[2J' is not a valid integer value");
}

// A bad Delay must stop the command before any write: the module's step count is unchanged, the
// recorder is empty, exactly one "exception" box is shown and Clear Display is usable again.
void WindowTest::badDelayReportsTheConversionErrorAndSendsNothing() {
    QFETCH(QString, delay);
    QFETCH(QString, text);
    PanelFixture panel;
    panel.SetDelay(delay);
    // The line edit keeps the bad text as typed, so the message quotes exactly what the user
    // entered.
    QCOMPARE(panel.Find<QLineEdit>("Edit1")->text(), delay);
    const auto writesBefore = panel.form->Module().Snapshot().stepCount;
    QVERIFY(panel.ClickAndWait("Button3"));
    QCOMPARE(panel.shown.size(), 1);
    QCOMPARE(panel.shown[0].kind, QString("exception"));
    QCOMPARE(panel.shown[0].text, text);
    QCOMPARE(panel.form->Module().Snapshot().stepCount, writesBefore);
    QCOMPARE(panel.form->Recorder().StepCount(), std::size_t{0});
    QVERIFY(panel.Find<QPushButton>("Button3")->isEnabled());
}

// Where the writes of a Clear fall into whole transactions: two instructions, then per page four
// instructions and 128 data bytes.
std::set<std::size_t> ClearTransactionEnds() {
    // 0 is included so that a stop before the first write counts as a whole number of
    // transactions. The ends then run 5, 10, 15, 20, 25, 30, 34, 38 and on up to 4266.
    std::set<std::size_t> ends{0};
    std::size_t at = 0;
    // Appends count transactions of writes each, recording where each one ends.
    const auto add = [&](std::size_t count, std::size_t writes) {
        for (std::size_t i = 0; i < count; ++i) {
            at += writes;
            ends.insert(at);
        }
    };
    add(2, 5);
    for (int page = 0; page < 8; ++page) {
        add(4, 5);
        add(128, 4);
    }
    return ends;
}

void WindowTest::stopEndsALongCommandLeavingTheBusClean() {
    PanelFixture panel;
    // 100000 us per write times 4266 writes is about 427 s.
    panel.SetDelay("100000");  // a Clear would take seven minutes
    QSignalSpy ended(panel.form.get(), &TForm1::CommandEnded);
    QTest::mouseClick(panel.Find<QPushButton>("Button3"), Qt::LeftButton);
    QVERIFY(panel.form->Runner().IsRunning());
    // While the command runs, its button and the Delay field are disabled, and only Stop is
    // usable.
    QVERIFY(!panel.Find<QPushButton>("Button3")->isEnabled());
    QVERIFY(!panel.Find<QLineEdit>("Edit1")->isEnabled());
    QVERIFY(panel.Find<QPushButton>("StopButton")->isEnabled());
    // A few writes go out meanwhile, and the window keeps serving events.
    QTRY_VERIFY_WITH_TIMEOUT(panel.form->Module().Snapshot().stepCount >= 3, 60000);

    QElapsedTimer sinceStop;
    sinceStop.start();
    QTest::mouseClick(panel.Find<QPushButton>("StopButton"), Qt::LeftButton);
    // The signal may already have fired while the click was being handled. wait() only catches a
    // later emission, so the count is checked first.
    QVERIFY(ended.count() > 0 || ended.wait(60000));
    qInfo("Stop to end of command: %lld ms", static_cast<long long>(sinceStop.elapsed()));
    QCOMPARE(ended.first().first().value<CommandRunner::Outcome>(), CommandRunner::Outcome::Stopped);
    QVERIFY(panel.shown.isEmpty());

    const auto& steps = panel.form->Recorder().Steps();
    QVERIFY(!steps.empty());
    // The recorded step count must fall on a transaction boundary, and E must end low.
    QVERIFY2(ClearTransactionEnds().count(steps.size()) == 1, "a transaction was cut in half");
    QVERIFY(!steps.back().levels.High(PinLevels::E));
    QVERIFY(panel.Find<QPushButton>("Button3")->isEnabled());
}

void WindowTest::closingMidCommandExitsCleanly() {
    PanelFixture panel;
    panel.form->show();
    // 2000000000 us is 2000 s per write.
    panel.SetDelay("2000000000");
    QTest::mouseClick(panel.Find<QPushButton>("Button3"), Qt::LeftButton);
    QVERIFY(panel.form->Runner().IsRunning());
    // The command has begun its 33-minute wait once it reads the counter.
    QTRY_VERIFY_WITH_TIMEOUT(panel.counter.Reads() > 0, 60000);
    // close() must accept and must end the worker and close the port before it returns; both are
    // checked right after.
    QVERIFY(panel.form->close());
    QVERIFY(!panel.form->Runner().IsRunning());
    QVERIFY(!panel.form->DLPortIO1.ActiveHW());
    panel.form.reset();  // the window goes away with its thread already ended
}

// The menu must offer all four actions. Initialize LCD puts the banner on screen, then the test
// saves an image and a bus trace and power-cycles the module. It then checks how commands and the
// status line behave on the switched-off module.
void WindowTest::moduleMenuSavesImageAndTraceAndPowerCycles() {
    PanelFixture panel;
    for (const char* text :
         {"Save display image...", "Save picture...", "Save bus trace...", "Power-cycle module"}) {
        QVERIFY2(panel.ModuleMenuAction(text) != nullptr, text);
    }
    panel.SetDelay("0");
    QVERIFY(panel.ClickAndWait("Button2"));  // display on, cleared, banner
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    panel.dialogs->saveAs = folder.filePath("shot.png");
    QVERIFY(panel.TriggerModuleMenu("Save display image..."));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"shot.png"});  // and no side file
    const QImage scaled(folder.filePath("shot.png"));
    // 512 x 256 pixels at 4 x 4 per dot is the full 128 x 64 dot module.
    QCOMPARE(scaled.size(), QSize(512, 256));
    // "P" of the banner: its first column 7F lights rows 0-6 of column 0, and row 7 stays dark; each
    // dot is 4 x 4 pixels.
    const QRgb lit = scaled.pixel(1, 1);
    // Pixel row 29 lies in dot row 7, which stays dark, so it must differ from the lit dot at the
    // top. Pixel column 3 is still in dot column 0, whose rows 0 to 27 are all lit.
    QVERIFY(lit != scaled.pixel(1, 7 * 4 + 1));
    for (int y = 0; y < 7 * 4; ++y) {
        QCOMPARE(scaled.pixel(3, y), lit);
    }

    QVERIFY2(StatusOf(panel).contains("Saved shot.png."), qPrintable(StatusOf(panel)));
    // Initialize LCD switched the display on, so no off note may appear.
    QVERIFY2(!StatusOf(panel).contains("display is off"), qPrintable(StatusOf(panel)));

    panel.dialogs->saveAs = folder.filePath("trace.vcd");
    QVERIFY(panel.TriggerModuleMenu("Save bus trace..."));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), (QStringList{"shot.png", "trace.vcd"}));
    QVERIFY2(StatusOf(panel).contains("Saved trace.vcd."), qPrintable(StatusOf(panel)));
    QFile trace(folder.filePath("trace.vcd"));
    QVERIFY(trace.open(QIODevice::ReadOnly));
    const QByteArray vcd = trace.readAll();
    // A VCD file must carry a timescale and end its declarations with $enddefinitions.
    QVERIFY(vcd.contains("$enddefinitions"));
    QVERIFY(vcd.contains("$timescale"));

    QVERIFY(panel.TriggerModuleMenu("Power-cycle module"));
    const ModuleSnapshot snapshot = panel.form->Module().Snapshot();
    // Power-cycling turns both controllers off and leaves fresh nonzero garbage in RAM, with no
    // dialog shown.
    QVERIFY(!snapshot.controllers[0].displayOn && !snapshot.controllers[1].displayOn);
    QVERIFY(std::any_of(snapshot.controllers[0].ram.begin(), snapshot.controllers[0].ram.end(),
                        [](std::uint8_t byte) { return byte != 0; }));
    QVERIFY(panel.shown.isEmpty());
    const QString offNote = "The display is off: Initialize LCD switches it on.";
    QVERIFY2(StatusOf(panel).contains(offNote), qPrintable(StatusOf(panel)));

    // A command on the power-cycled module goes through, and the status line still says why nothing shows;
    // a new command forgets the file saved before it.
    QVERIFY(panel.ClickAndWait("Button5"));
    QVERIFY2(StatusOf(panel).contains("Draw Picture done"), qPrintable(StatusOf(panel)));
    QVERIFY2(StatusOf(panel).contains(offNote), qPrintable(StatusOf(panel)));
    QVERIFY2(!StatusOf(panel).contains("Saved"), qPrintable(StatusOf(panel)));
    // Initialize LCD switches the display back on, so the off note must go.
    QVERIFY(panel.ClickAndWait("Button2"));
    QVERIFY2(!StatusOf(panel).contains(offNote), qPrintable(StatusOf(panel)));
}

}  // namespace lcd::testing

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(lcd::testing::WindowTest)
#include "WindowTest.moc"
