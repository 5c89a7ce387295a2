// SPDX-License-Identifier: GPL-3.0-or-later
// The picture converter's costs: re-dithering the cached gray picture as the window's tone controls move
// (goal: under 1 ms for every method), and whole conversions of a 24-megapixel JPEG and PNG with
// Floyd-Steinberg, in this process and as whole processes: lcdctl convert beside `vips thumbnail` (Debian's
// libvips-tools) and ImageMagick making the same 128 x 64 picture, in one run so that the ratios hold on a
// shared machine. Goals: lcdctl at most 0.8 of vips' time for the PNG and at most 0.6 for the JPEG, and at
// most 30 MB peak for either (read apart with /usr/bin/time -v lcdctl convert ...). The large pictures are
// made by tools/make-bench-pictures.sh DIR and found through LCD_BENCH_PICTURES=DIR.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// The benchmark picture's path, or empty (the benchmark skipped) when it has not been made.
std::string BenchPicture(benchmark::State& state, const char* name) {
    const char* folder = std::getenv("LCD_BENCH_PICTURES");
    const std::filesystem::path path = std::filesystem::path(folder ? folder : "") / name;
    if (folder == nullptr || !std::filesystem::exists(path)) {
        state.SkipWithError(
            "make the pictures with tools/make-bench-pictures.sh DIR, then set LCD_BENCH_PICTURES=DIR");
        return {};
    }
    return path.string();
}

void ConvertFile(benchmark::State& state, const char* name) {
    const std::string path = BenchPicture(state, name);
    if (path.empty()) {
        return;
    }
    const lcd::PictureOptions options{{}, {false, lcd::DefaultThreshold, lcd::Dither::FloydSteinberg}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(lcd::ConvertPicture(path, options));
    }
}
BENCHMARK_CAPTURE(ConvertFile, Jpeg24Megapixels, "photo-6000x4000.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertFile, Png24Megapixels, "photo-6000x4000.png")->Unit(benchmark::kMillisecond);

// A program run to its end, its output thrown away; false when it could not be started or failed.
bool Ran(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int started = posix_spawnp(&child, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    return started == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// How each program makes the display's picture of {in} into {out}.
enum class Maker { Lcdctl, VipsThumbnail, ImageMagick };

std::vector<std::string> CommandFor(Maker maker, const std::string& in, const std::string& out) {
    switch (maker) {
        case Maker::Lcdctl:
            return {LCD_LCDCTL, "convert", in, out + ".pbm", "--dither", "floyd-steinberg"};
        case Maker::VipsThumbnail:
            return {"vips", "thumbnail", in, out + ".png", "128", "--height", "64"};
        case Maker::ImageMagick:
            return {"convert",     in,          "-thumbnail", "128x64", "-dither", "FloydSteinberg",
                    "-monochrome", out + ".pbm"};
    }
    return {};
}

void WholeProcess(benchmark::State& state, Maker maker, const char* name) {
    const std::string path = BenchPicture(state, name);
    if (path.empty()) {
        return;
    }
    const std::string out = (std::filesystem::temp_directory_path() / "lcd-picture-bench").string();
    const std::vector<std::string> command = CommandFor(maker, path, out);
    if (!Ran(command)) {
        const std::string why = command.front() +
                                " could not make the picture (lcdctl is built with the bench; vips is in "
                                "libvips-tools, convert in imagemagick)";
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        Ran(command);
    }
}
BENCHMARK_CAPTURE(WholeProcess, LcdctlPng, Maker::Lcdctl, "photo-6000x4000.png")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WholeProcess, VipsPng, Maker::VipsThumbnail, "photo-6000x4000.png")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WholeProcess, ImageMagickPng, Maker::ImageMagick, "photo-6000x4000.png")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WholeProcess, LcdctlJpeg, Maker::Lcdctl, "photo-6000x4000.jpg")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WholeProcess, VipsJpeg, Maker::VipsThumbnail, "photo-6000x4000.jpg")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WholeProcess, ImageMagickJpeg, Maker::ImageMagick, "photo-6000x4000.jpg")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
