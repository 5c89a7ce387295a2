// SPDX-License-Identifier: GPL-3.0-or-later
// The heap MakeGrayPicture takes besides the picture, whatever the picture's shape: counted by replacing
// operator new and delete for this test program alone (QImage's pixels are malloc'd, so only the layout's
// own tables and buffers count).
#include <gtest/gtest.h>
#include <malloc.h>

#include <QImage>
#include <atomic>
#include <cstdlib>
#include <new>

#include "picture/GrayPicture.h"

namespace {

std::atomic<long long> heapInUse{0};
std::atomic<long long> heapPeak{0};

void Counted(long long bytes) {
    const long long now = heapInUse += bytes;
    long long peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
}

}  // namespace

void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    Counted(static_cast<long long>(malloc_usable_size(block)));
    return block;
}

void operator delete(void* block) noexcept {
    if (block != nullptr) {
        Counted(-static_cast<long long>(malloc_usable_size(block)));
        std::free(block);
    }
}

void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}

// The sanitizers' runtimes bring their own of every other form: these go through the two above, so each
// block is freed as it was allocated.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
    operator delete(block);
}

namespace lcd::testing {
namespace {

// The most the layout's own heap may reach: the sums of the display's 8192 pixels, the samples of its two
// axes, and a buffer of one of GrayRows' tiles, with room to spare.
constexpr long long Budget = 256 * 1024;

// The heap's peak, above what was in use before, while the picture is laid out.
long long LayoutPeak(const QImage& picture, const PictureGeometry& geometry) {
    const long long before = heapInUse.load();
    heapPeak = before;
    const GrayPicture gray = MakeGrayPicture(picture, geometry);
    EXPECT_TRUE(gray.inPicture[static_cast<std::size_t>(31 * DisplayColumns + 63)]);  // the middle
    return heapPeak.load() - before;
}

struct ShapeCase {
    const char* name;
    int width;
    int height;
    PictureGeometry geometry;
};

class LayoutMemoryTest : public ::testing::TestWithParam<ShapeCase> {};

// Two million pixels in one row or one column: a table of a tap a source pixel would take 16 MB.
TEST_P(LayoutMemoryTest, StaysWithinTheBudgetWhateverThePicturesLength) {
    QImage picture(GetParam().width, GetParam().height, QImage::Format_Mono);
    ASSERT_FALSE(picture.isNull());
    picture.fill(1);
    EXPECT_LE(LayoutPeak(picture, GetParam().geometry), Budget);
}

INSTANTIATE_TEST_SUITE_P(
    ThinPictures, LayoutMemoryTest,
    ::testing::Values(ShapeCase{"TallContained", 1, 2'000'000, {}},
                      ShapeCase{"WideContained", 2'000'000, 1, {}},
                      ShapeCase{
                          "TallTurned", 1, 2'000'000, {Rotation::Clockwise90, Flip::Vertical, Fit::Contain}},
                      ShapeCase{"WideStretched", 2'000'000, 1, {Rotation::None, Flip::None, Fit::Stretch}}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lcd::testing
