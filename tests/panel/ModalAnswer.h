// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace lcd::testing {

// Answers the modal box a call is about to bring up. A box may come up only after the call has turned
// the event loop over a few times, so the answer is tried again every few milliseconds until a modal
// widget is up and `answer` takes it (returns true). If none is taken within the deadline, every modal
// widget up is closed so that the call returns, and OnScreen() tells the test what was there.
class ModalAnswer {
  public:
    explicit ModalAnswer(std::function<bool(QWidget*)> answer, int deadlineMs = 10000)
        : answer_(std::move(answer)), deadlineMs_(deadlineMs) {
        sinceStart_.start();
        QObject::connect(&retry_, &QTimer::timeout, [this] { Try(); });
        retry_.start(5);
    }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    bool Answered() const { return answered_; }

    // The top-level widgets, as the deadline found them (or now, when it has not passed), with the
    // texts of their labels, buttons and fields: the message for a failed QVERIFY2.
    QString OnScreen() const { return seen_.isEmpty() ? Describe() : seen_; }

  private:
    void Try() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && answer_(modal)) {
            answered_ = true;
            retry_.stop();
            return;
        }
        if (sinceStart_.elapsed() < deadlineMs_) {
            return;
        }
        retry_.stop();
        seen_ = Describe();
        // Hiding a modal widget takes it off the modal stack, and a dialog's own event loop ends too.
        while (QWidget* left = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(left)) {
                dialog->reject();
            } else {
                left->hide();
            }
        }
    }

    static QString Describe() {
        QStringList lines;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible()) {
                continue;
            }
            QStringList texts;
            for (const auto* label : widget->findChildren<QLabel*>()) {
                texts << label->text();
            }
            for (const auto* button : widget->findChildren<QAbstractButton*>()) {
                texts << button->text();
            }
            for (const auto* field : widget->findChildren<QLineEdit*>()) {
                texts << field->text();
            }
            texts.removeAll(QString());
            lines << QString("%1 \"%2\"%3: %4")
                         .arg(widget->metaObject()->className(), widget->windowTitle(),
                              widget == QApplication::activeModalWidget() ? " (modal)" : "",
                              texts.join(" | "));
        }
        return lines.isEmpty() ? QString("no window was shown") : "on screen:\n" + lines.join('\n');
    }

    std::function<bool(QWidget*)> answer_;
    const int deadlineMs_;
    QElapsedTimer sinceStart_;
    QTimer retry_;
    bool answered_ = false;
    QString seen_;
};

}  // namespace lcd::testing
