// SPDX-License-Identifier: GPL-3.0-or-later
#include "GrayPicture.h"

#include <QImage>
#include <QRgb>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "drawing/PictureLayout.h"

namespace lcd {
namespace {

// How one display axis reaches the source: which source axis it runs along, in which direction, and where
// the fitted picture lies on it.
struct DisplayAxis {
    int length = 0;             // display pixels along it: 128 or 64
    bool alongSourceX = false;  // false: along the source's rows' direction (y)
    bool reversed = false;      // display pixel 0 lies at the far end of the source axis
    std::int64_t fitted = 0;    // the fitted picture's length along it
    std::int64_t offset = 0;    // display position of the fitted picture's first pixel
};

// The display's columns (u) and rows (v) as the rotation and the flip lay them on the source. A quarter
// turn clockwise shows source row H-1 in display column 0 and source column 0 in display row 0, and so on
// round; a flip reverses the direction of its display axis.
std::pair<DisplayAxis, DisplayAxis> DisplayAxes(PixelSize fitted, const PictureGeometry& geometry) {
    DisplayAxis columns{DisplayColumns, true, false, fitted.width,
                        CentringOffset(DisplayColumns, fitted.width)};
    DisplayAxis rows{DisplayRows, false, false, fitted.height, CentringOffset(DisplayRows, fitted.height)};
    switch (geometry.rotation) {
        case Rotation::None:
            break;
        case Rotation::Clockwise90:
            columns.alongSourceX = false;
            columns.reversed = true;
            rows.alongSourceX = true;
            break;
        case Rotation::Clockwise180:
            columns.reversed = true;
            rows.reversed = true;
            break;
        case Rotation::Clockwise270:
            columns.alongSourceX = false;
            rows.alongSourceX = true;
            rows.reversed = true;
            break;
    }
    columns.reversed ^= geometry.flip == Flip::Horizontal;
    rows.reversed ^= geometry.flip == Flip::Vertical;
    return {columns, rows};
}

struct Tap {
    int source = 0;
    float weight = 0;
};

// The source pixels behind each display pixel along one display axis, with their weights: for display
// pixel d, taps[begin[d]] up to taps[begin[d + 1]], on consecutive source pixels; none in the margin.
struct AxisSamples {
    std::vector<std::size_t> begin;
    std::vector<Tap> taps;

    bool InPicture(int d) const {
        return begin[static_cast<std::size_t>(d) + 1] > begin[static_cast<std::size_t>(d)];
    }
};

enum class Filter { Area, Bilinear };

// Fitted pixel s covers source positions [s * S / L, (s + 1) * S / L); each source pixel it overlaps weighs
// as much as the overlap. Counted in units of 1 / L so that every bound is a whole number.
void AddAreaTaps(std::int64_t s, std::int64_t sourceLength, std::int64_t fittedLength,
                 std::vector<Tap>& taps) {
    const std::int64_t start = s * sourceLength;
    const std::int64_t end = start + sourceLength;
    for (std::int64_t x = start / fittedLength; x * fittedLength < end; ++x) {
        const std::int64_t overlap =
            std::min(end, (x + 1) * fittedLength) - std::max(start, x * fittedLength);
        taps.push_back({static_cast<int>(x), static_cast<float>(static_cast<double>(overlap) /
                                                                static_cast<double>(sourceLength))});
    }
}

// The two source pixels whose centres lie either side of fitted pixel s's centre, edges held.
void AddBilinearTaps(std::int64_t s, std::int64_t sourceLength, std::int64_t fittedLength,
                     std::vector<Tap>& taps) {
    const double centre = (static_cast<double>(s) + 0.5) * static_cast<double>(sourceLength) /
                              static_cast<double>(fittedLength) -
                          0.5;
    const double left = std::floor(centre);
    const auto fraction = static_cast<float>(centre - left);
    const auto last = static_cast<double>(sourceLength - 1);
    const auto first = static_cast<int>(std::clamp(left, 0.0, last));
    const auto second = static_cast<int>(std::clamp(left + 1, 0.0, last));
    if (first == second) {  // at an edge both are the edge pixel
        taps.push_back({first, 1.0F});
    } else {
        taps.push_back({first, 1.0F - fraction});
        taps.push_back({second, fraction});
    }
}

AxisSamples SampleAxis(const DisplayAxis& axis, std::int64_t sourceLength, Filter filter) {
    AxisSamples samples;
    samples.begin.push_back(0);
    for (int d = 0; d < axis.length; ++d) {
        const std::int64_t t = d - axis.offset;
        if (t >= 0 && t < axis.fitted) {
            const std::int64_t s = axis.reversed ? axis.fitted - 1 - t : t;
            if (filter == Filter::Area) {
                AddAreaTaps(s, sourceLength, axis.fitted, samples.taps);
            } else {
                AddBilinearTaps(s, sourceLength, axis.fitted, samples.taps);
            }
        }
        samples.begin.push_back(samples.taps.size());
    }
    return samples;
}

// A whole enlargement in both directions is drawn by repeating pixels, which area sampling does exactly
// (every display pixel lies inside one source pixel); other enlargements are bilinear.
Filter FilterFor(std::int64_t sourceLength, std::int64_t fittedLength, bool wholeEnlargementBothWays) {
    return wholeEnlargementBothWays || fittedLength <= sourceLength ? Filter::Area : Filter::Bilinear;
}

bool IsWholeEnlargement(std::int64_t sourceLength, std::int64_t fittedLength) {
    return fittedLength >= sourceLength && fittedLength % sourceLength == 0;
}

// qGray of each pixel laid on white. The formats Qt's readers give most often are read in place; any
// other is converted a strip of rows at a time, so a large picture is never copied whole.
class GrayRows {
  public:
    explicit GrayRows(const QImage& image) : image_(image) {}

    void Read(int y, int from, int to, std::uint8_t* levels) {
        switch (image_.format()) {
            case QImage::Format_Grayscale8:
                std::copy(image_.constScanLine(y) + from, image_.constScanLine(y) + to, levels);
                return;
            case QImage::Format_RGB32:
                ReadPixels(Pixels(image_, y), from, to, levels, [](QRgb p) { return qGray(p); });
                return;
            case QImage::Format_ARGB32:
                ReadPixels(Pixels(image_, y), from, to, levels, [](QRgb p) { return LevelOfStraight(p); });
                return;
            case QImage::Format_ARGB32_Premultiplied:
                ReadPixels(Pixels(image_, y), from, to, levels,
                           [](QRgb p) { return LevelOfPremultiplied(p); });
                return;
            default: {
                // The strip first: fetching it moves stripFirst_, which the row within it depends on.
                const QImage& strip = StripHolding(y);
                ReadPixels(Pixels(strip, y - stripFirst_), from, to, levels,
                           [](QRgb p) { return LevelOfPremultiplied(p); });
                return;
            }
        }
    }

  private:
    static constexpr int StripRows = 32;

    static const QRgb* Pixels(const QImage& image, int y) {
        return reinterpret_cast<const QRgb*>(image.constScanLine(y));
    }

    template <typename Level>
    static void ReadPixels(const QRgb* pixels, int from, int to, std::uint8_t* levels, Level level) {
        for (int x = from; x < to; ++x) {
            *levels++ = static_cast<std::uint8_t>(level(pixels[x]));
        }
    }

    // c * a + white * (1 - a), rounded.
    static int OnWhite(int channel, int alpha) { return (channel * alpha + 255 * (255 - alpha) + 127) / 255; }

    static int LevelOfStraight(QRgb p) {
        const int a = qAlpha(p);
        return qGray(OnWhite(qRed(p), a), OnWhite(qGreen(p), a), OnWhite(qBlue(p), a));
    }

    static int LevelOfPremultiplied(QRgb p) {
        const int clear = 255 - qAlpha(p);
        return qGray(qRed(p) + clear, qGreen(p) + clear, qBlue(p) + clear);
    }

    const QImage& StripHolding(int y) {
        if (strip_.isNull() || y < stripFirst_ || y >= stripFirst_ + strip_.height()) {
            stripFirst_ = y - y % StripRows;
            const int rows = std::min(StripRows, image_.height() - stripFirst_);
            strip_ = image_.copy(0, stripFirst_, image_.width(), rows)
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        return strip_;
    }

    const QImage& image_;
    QImage strip_;
    int stripFirst_ = 0;
};

// One entry per (source row, display pixel along the axis that runs across rows), in row order.
struct RowTap {
    int row = 0;
    int sample = 0;
    float weight = 0;
};

std::vector<RowTap> RowTapsInOrder(const AxisSamples& samples) {
    std::vector<RowTap> rowTaps;
    for (std::size_t d = 0; d + 1 < samples.begin.size(); ++d) {
        for (std::size_t i = samples.begin[d]; i < samples.begin[d + 1]; ++i) {
            rowTaps.push_back({samples.taps[i].source, static_cast<int>(d), samples.taps[i].weight});
        }
    }
    std::stable_sort(rowTaps.begin(), rowTaps.end(),
                     [](const RowTap& a, const RowTap& b) { return a.row < b.row; });
    return rowTaps;
}

// The weighted sums of every display pixel, as sums[ySample * xSampleCount + xSample]: each needed source
// row is read once, reduced across to the x samples, and added into the y samples that use it.
std::vector<float> SampleSums(const QImage& frame, const AxisSamples& xSamples, const AxisSamples& ySamples) {
    const std::size_t xCount = xSamples.begin.size() - 1;
    std::vector<float> sums(xCount * (ySamples.begin.size() - 1), 0.0F);
    if (xSamples.taps.empty() || ySamples.taps.empty()) {
        return sums;
    }
    const auto [lowest, highest] =
        std::minmax_element(xSamples.taps.begin(), xSamples.taps.end(),
                            [](const Tap& a, const Tap& b) { return a.source < b.source; });
    const int from = lowest->source;
    const int to = highest->source + 1;
    std::vector<std::uint8_t> levels(static_cast<std::size_t>(to - from));
    std::vector<float> across(xCount);
    GrayRows rows(frame);
    const std::vector<RowTap> rowTaps = RowTapsInOrder(ySamples);
    for (std::size_t i = 0; i < rowTaps.size();) {
        const int row = rowTaps[i].row;
        rows.Read(row, from, to, levels.data());
        for (std::size_t x = 0; x < xCount; ++x) {
            const std::size_t first = xSamples.begin[x];
            const std::size_t count = xSamples.begin[x + 1] - first;
            const Tap* taps = xSamples.taps.data() + first;
            const std::uint8_t* run =
                count == 0 ? nullptr : levels.data() + static_cast<std::size_t>(taps[0].source - from);
            float sum = 0;
            for (std::size_t k = 0; k < count; ++k) {
                sum += taps[k].weight * static_cast<float>(run[k]);
            }
            across[x] = sum;
        }
        for (; i < rowTaps.size() && rowTaps[i].row == row; ++i) {
            float* target = &sums[static_cast<std::size_t>(rowTaps[i].sample) * xCount];
            for (std::size_t x = 0; x < xCount; ++x) {
                target[x] += rowTaps[i].weight * across[x];
            }
        }
    }
    return sums;
}

}  // namespace

GrayPicture MakeGrayPicture(const QImage& frame, const PictureGeometry& geometry) {
    if (frame.isNull()) {
        throw std::invalid_argument("MakeGrayPicture needs a decoded picture, not a null image");
    }
    const PixelSize source{frame.width(), frame.height()};
    const PixelSize fitted = FittedSize(RotatedSize(source, geometry.rotation), geometry.fit);
    const auto [columns, rows] = DisplayAxes(fitted, geometry);
    const DisplayAxis& xAxis = columns.alongSourceX ? columns : rows;
    const DisplayAxis& yAxis = columns.alongSourceX ? rows : columns;
    const bool whole =
        IsWholeEnlargement(source.width, xAxis.fitted) && IsWholeEnlargement(source.height, yAxis.fitted);
    const AxisSamples xSamples =
        SampleAxis(xAxis, source.width, FilterFor(source.width, xAxis.fitted, whole));
    const AxisSamples ySamples =
        SampleAxis(yAxis, source.height, FilterFor(source.height, yAxis.fitted, whole));
    const std::vector<float> sums = SampleSums(frame, xSamples, ySamples);

    GrayPicture picture;
    const std::size_t xCount = xSamples.begin.size() - 1;
    for (int v = 0; v < DisplayRows; ++v) {
        for (int u = 0; u < DisplayColumns; ++u) {
            const int xs = columns.alongSourceX ? u : v;
            const int ys = columns.alongSourceX ? v : u;
            const auto at = static_cast<std::size_t>(v * DisplayColumns + u);
            picture.inPicture[at] = xSamples.InPicture(xs) && ySamples.InPicture(ys);
            picture.level[at] =
                picture.inPicture[at]
                    ? static_cast<std::uint8_t>(std::clamp(
                          std::lround(
                              sums[static_cast<std::size_t>(ys) * xCount + static_cast<std::size_t>(xs)]),
                          0L, 255L))
                    : 255;
        }
    }
    return picture;
}

}  // namespace lcd
