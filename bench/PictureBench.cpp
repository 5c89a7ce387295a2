// SPDX-License-Identifier: GPL-3.0-or-later
// The picture converter's costs: re-dithering the cached gray picture as the window's tone controls move
// (goal: under 1 ms for every method), and whole conversions of a 24-megapixel JPEG and PNG with
// Floyd-Steinberg (goals: under a quarter and a half of ImageMagick's time for the same job). The large
// pictures are made by tools/make-bench-pictures.sh DIR and found through LCD_BENCH_PICTURES=DIR.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "picture/GrayPicture.h"
#include "picture/OneBit.h"
#include "picture/PictureConverter.h"

namespace {

// A photo-like picture without footage: soft gradients, a few shapes and a fixed noise.
QImage SyntheticPhoto(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    unsigned noise = 12345;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245U + 12345U;
            const int grain = static_cast<int>((noise >> 16) % 41) - 20;
            const int dx = x - width / 3;
            const int dy = y - height / 2;
            const int disc = dx * dx + dy * dy < height * height / 9 ? 80 : 0;
            const int level = std::clamp(255 * x / width / 2 + 255 * y / height / 3 + disc + grain, 0, 255);
            line[x] = qRgb(level, std::clamp(level + 20, 0, 255), std::clamp(level - 30, 0, 255));
        }
    }
    return image;
}

void ReDither(benchmark::State& state) {
    const lcd::GrayPicture gray = lcd::MakeGrayPicture(SyntheticPhoto(600, 400), {});
    const lcd::PictureTone tone{false, lcd::DefaultThreshold, static_cast<lcd::Dither>(state.range(0))};
    for (auto _ : state) {
        benchmark::DoNotOptimize(lcd::ToOneBit(gray, tone));
    }
    state.SetLabel(std::string(lcd::OptionName(tone.dither)));
}
BENCHMARK(ReDither)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void ConvertFile(benchmark::State& state, const char* name) {
    const char* folder = std::getenv("LCD_BENCH_PICTURES");
    const std::filesystem::path path = std::filesystem::path(folder ? folder : "") / name;
    if (folder == nullptr || !std::filesystem::exists(path)) {
        state.SkipWithError(
            "make the pictures with tools/make-bench-pictures.sh DIR, then set LCD_BENCH_PICTURES=DIR");
        return;
    }
    const lcd::PictureOptions options{{}, {false, lcd::DefaultThreshold, lcd::Dither::FloydSteinberg}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(lcd::ConvertPicture(path.string(), options));
    }
}
BENCHMARK_CAPTURE(ConvertFile, Jpeg24Megapixels, "photo-6000x4000.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertFile, Png24Megapixels, "photo-6000x4000.png")->Unit(benchmark::kMillisecond);

}  // namespace
