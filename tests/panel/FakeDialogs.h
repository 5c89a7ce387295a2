// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

#include "panel/Dialogs.h"
#include "panel/FrameTimer.h"

namespace lcd::testing {

// A preview's frame timer that is due only when the test says so; it keeps what it was started for.
class SteppedFrameTimer : public FrameTimer {
  public:
    void Start(std::chrono::milliseconds after) override {
        startedFor = after;
        active = true;
    }
    void Stop() override { active = false; }
    // Makes it due now; false when it was not started (the preview waits for no frame).
    bool Fire() {
        if (!active) {
            return false;
        }
        active = false;
        emit Due();
        return true;
    }

    std::chrono::milliseconds startedFor{};
    bool active = false;
};

// Answers every box at once and keeps what each showed. A moving picture's preview gets a
// SteppedFrameTimer, the last one made being frameTimer.
class FakeDialogs : public Dialogs {
  public:
    struct Shown {
        QString kind;
        QString text;
        QString detail;
    };

    explicit FakeDialogs(QList<Shown>& shown) : shown_(shown) {}

    void ErrorBox(const QString& text, const QString& detail) override {
        shown_.append({"error", text, detail});
    }
    void ShowMessage(const QString& text) override { shown_.append({"message", text, {}}); }
    void ShowException(const QString& text) override { shown_.append({"exception", text, {}}); }
    QString SaveFileName(const QString&, const QString&, const QString& filter) override {
        saveFilter = filter;
        if (whileAskingWhereToSave) {
            whileAskingWhereToSave();
        }
        return saveAs;
    }
    QString OpenFileName(const QString&, const QStringList& filters) override {
        openFilters = filters;
        return openAnswer;
    }

    QString ChooseItem(const QString&, const QString& label, const QStringList& items) override {
        shown_.append({"choice", label, items.join("\n")});
        return chooseAnswer;
    }

    std::unique_ptr<FrameTimer> MakeFrameTimer() override {
        auto timer = std::make_unique<SteppedFrameTimer>();
        frameTimer = timer.get();
        return timer;
    }

    QString saveAs;
    QString saveFilter;
    // Run while a save asks where to save, as a person may act while the question is open.
    std::function<void()> whileAskingWhereToSave;
    SteppedFrameTimer* frameTimer = nullptr;
    QString chooseAnswer;
    QString openAnswer;
    QStringList openFilters;

  private:
    QList<Shown>& shown_;
};

}  // namespace lcd::testing
