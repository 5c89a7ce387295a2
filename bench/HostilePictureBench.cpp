// SPDX-License-Identifier: GPL-3.0-or-later
// How long the converter takes to answer each hostile picture (goal: seconds, under 1 GB), as lcdctl convert
// to a .h answers it: every frame of a moving picture, the picture laid out otherwise; a refusal is an answer
// too. The pictures are made by tools/make_hostile_pictures.py DIR --jpeg PROGRESSIVE.jpg and found through
// LCD_HOSTILE_PICTURES=DIR. peak_rss_mb is the process's high-water mark so far: run one picture at a time
// (--benchmark_filter) to read its own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "picture/PictureConverter.h"
#include "picture/PictureError.h"
#include "picture/PictureFrames.h"

namespace {

double PeakResidentMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Answer(benchmark::State& state, const char* name) {
    const char* folder = std::getenv("LCD_HOSTILE_PICTURES");
    const std::filesystem::path path = std::filesystem::path(folder ? folder : "") / name;
    if (folder == nullptr || !std::filesystem::exists(path)) {
        state.SkipWithError(
            "make the pictures with tools/make_hostile_pictures.py DIR --jpeg PROGRESSIVE.jpg, "
            "then set LCD_HOSTILE_PICTURES=DIR");
        return;
    }
    bool refused = false;
    for (auto _ : state) {
        try {
            const auto file =
                std::make_shared<const lcd::PictureFileBytes>(lcd::ReadPlayedFile(path.string()));
            if (!lcd::EveryFrameOfAMovingPicture(file, {})) {
                benchmark::DoNotOptimize(lcd::LoadGrayPicture(path.string(), {}));
            }
        } catch (const lcd::PictureError&) {
            refused = true;
        }
    }
    state.SetLabel(refused ? "refused" : "converted");
    state.counters["peak_rss_mb"] = PeakResidentMegabytes();
}

#define LCD_HOSTILE(file) \
    BENCHMARK_CAPTURE(Answer, file, file)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime()

LCD_HOSTILE("self.svg");
LCD_HOSTILE("one.svg");
LCD_HOSTILE("stdin.svg");
LCD_HOSTILE("style-sheet.svg");
LCD_HOSTILE("stops.svg");
LCD_HOSTILE("empty.gif");
LCD_HOSTILE("large-canvas.webp");
LCD_HOSTILE("scans.jpg");
LCD_HOSTILE("pixel-frames.gif");
LCD_HOSTILE("pixel-frames.png");
LCD_HOSTILE("bomb.svgz");
LCD_HOSTILE("tall.tif");
LCD_HOSTILE("deep-frames.png");

}  // namespace

int main(int argc, char** argv) {
    // SVG is drawn with Qt's font database, which needs a QGuiApplication; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
