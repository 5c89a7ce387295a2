// SPDX-License-Identifier: GPL-3.0-or-later
// The window's Picture from file... dialog: how long its preview takes to follow the threshold slider,
// from the slider's value change to the preview repainted (on the offscreen platform, the paint into the
// window's backing store). Each method of making pixels is measured on a photo-like 600 x 400 picture.
// And a moving picture's cost a frame: from the frame timer being due to the next frame repainted (made on
// the player's thread, handed over, made pixels and painted), for bench/bouncing-ball.gif.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QImage>
#include <QSlider>
#include <QTemporaryDir>
#include <algorithm>

#include "panel/Dialogs.h"
#include "panel/FramePlayer.h"
#include "panel/FrameTimer.h"
#include "panel/PictureDialog.h"
#include "panel/PicturePreview.h"

namespace {

// Soft gradients and a disc, so every method has grays to work on.
QImage PhotoLike(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int dx = x - width / 3;
            const int dy = y - height / 2;
            const int disc = dx * dx + dy * dy < height * height / 9 ? 80 : 0;
            const int level = std::clamp(255 * x / width / 2 + 255 * y / height / 3 + disc, 0, 255);
            image.setPixel(x, y, qRgb(level, level, level));
        }
    }
    return image;
}

void ThresholdToRepaintedPreview(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath("photo.png");
    if (!PhotoLike(600, 400).save(path)) {
        state.SkipWithError("could not write the picture");
        return;
    }
    lcd::QtDialogs dialogs(nullptr);
    lcd::PictureDialog dialog(dialogs, nullptr);
    QEventLoop settled;
    QObject::connect(&dialog, &lcd::PictureDialog::Settled, &settled, &QEventLoop::quit);
    dialog.Open(path);
    settled.exec();
    auto* dither = dialog.findChild<QComboBox*>("DitherBox");
    dither->setCurrentIndex(static_cast<int>(state.range(0)));
    auto* slider = dialog.findChild<QSlider*>("ThresholdSlider");
    const lcd::PicturePreview& preview = dialog.Preview();
    QApplication::processEvents();
    int value = 100;
    for (auto _ : state) {
        value = value == 100 ? 160 : 100;
        const int painted = preview.RepaintCount();
        slider->setValue(value);
        while (preview.RepaintCount() == painted) {
            QApplication::processEvents();
        }
    }
    state.SetLabel(dither->currentText().toStdString());
}
BENCHMARK(ThresholdToRepaintedPreview)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// A frame timer that is due when the benchmark says, so each iteration times one frame and no wait.
class SteppedTimer : public lcd::FrameTimer {
  public:
    void Start(std::chrono::milliseconds) override {}
    void Stop() override {}
    void Fire() { emit Due(); }
};

class SteppedDialogs : public lcd::QtDialogs {
  public:
    SteppedDialogs() : QtDialogs(nullptr) {}
    std::unique_ptr<lcd::FrameTimer> MakeFrameTimer() override {
        auto timer = std::make_unique<SteppedTimer>();
        timer_ = timer.get();
        return timer;
    }
    SteppedTimer* timer_ = nullptr;
};

void NextFrameToRepaintedPreview(benchmark::State& state) {
    SteppedDialogs dialogs;
    lcd::PictureDialog dialog(dialogs, nullptr);
    QEventLoop firstFrame;
    QObject::connect(&dialog.Player(), &lcd::FramePlayer::FrameShown, &firstFrame, &QEventLoop::quit);
    dialog.Open(LCD_BENCH_ANIMATION);
    firstFrame.exec();
    const lcd::PicturePreview& preview = dialog.Preview();
    QApplication::processEvents();
    for (auto _ : state) {
        const int painted = preview.RepaintCount();
        dialogs.timer_->Fire();
        while (preview.RepaintCount() == painted) {
            QApplication::processEvents();
        }
    }
    state.SetLabel("frames of " + std::to_string(dialog.Player().FrameCount()));
}
BENCHMARK(NextFrameToRepaintedPreview)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
