// SPDX-License-Identifier: GPL-3.0-or-later
#include "GrayPicture.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "picture/GrayRows.h"
#include "picture/PictureLayout.h"

namespace lcd {
namespace {

// How one display axis reaches the source: which source axis it runs along, in which direction, and where
// the fitted picture lies on it.
struct DisplayAxis {
    int length = 0;             // canvas pixels along it: its width or height
    bool alongSourceX = false;  // false: along the source's rows' direction (y)
    bool reversed = false;      // display pixel 0 lies at the far end of the source axis
    std::int64_t fitted = 0;    // the fitted picture's length along it
    std::int64_t offset = 0;    // display position of the fitted picture's first pixel
};

// The display's columns (u) and rows (v) as the rotation and the flip lay them on the source. A quarter
// turn clockwise shows source row H-1 in display column 0 and source column 0 in display row 0, and so on
// round; a flip reverses the direction of its display axis.
std::pair<DisplayAxis, DisplayAxis> DisplayAxes(PixelSize fitted, const PictureGeometry& geometry) {
    const CanvasSize canvas = geometry.canvas;
    DisplayAxis columns{canvas.width, true, false, fitted.width,
                        PlacedOffset(canvas.width, fitted.width, KeptEndAlong(geometry.cropAt, true))};
    DisplayAxis rows{canvas.height, false, false, fitted.height,
                     PlacedOffset(canvas.height, fitted.height, KeptEndAlong(geometry.cropAt, false))};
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

// The source pixels behind one display pixel along one display axis: `count` consecutive source pixels from
// `first`, none in the margin. The first weighs firstWeight, the last lastWeight and any between them
// middleWeight each: area sampling weighs every source pixel wholly inside the display pixel alike, and
// bilinear sampling takes two at most, so neither needs a table as long as the picture.
struct Span {
    int first = 0;
    int count = 0;
    double firstWeight = 0;
    double middleWeight = 0;
    double lastWeight = 0;

    int End() const { return first + count; }
    // The weight of the i-th source pixel from the first.
    double Weight(int i) const { return i == 0 ? firstWeight : i == count - 1 ? lastWeight : middleWeight; }
};

enum class Filter { Area, Bilinear };

// Fitted pixel s covers source positions [s * S / L, (s + 1) * S / L); each source pixel it overlaps weighs
// as much as the overlap. Counted in units of 1 / L so that every bound is a whole number.
Span AreaSpan(std::int64_t s, std::int64_t sourceLength, std::int64_t fittedLength) {
    const std::int64_t start = s * sourceLength;
    const std::int64_t end = start + sourceLength;
    const std::int64_t first = start / fittedLength;
    const std::int64_t last = (end - 1) / fittedLength;
    const auto share = [sourceLength](std::int64_t overlap) {
        return static_cast<double>(overlap) / static_cast<double>(sourceLength);
    };
    return {static_cast<int>(first), static_cast<int>(last - first + 1),
            share(std::min(end, (first + 1) * fittedLength) - start), share(fittedLength),
            share(end - std::max(start, last * fittedLength))};
}

// The two source pixels whose centres lie either side of fitted pixel s's centre, edges held.
Span BilinearSpan(std::int64_t s, std::int64_t sourceLength, std::int64_t fittedLength) {
    const double centre = (static_cast<double>(s) + 0.5) * static_cast<double>(sourceLength) /
                              static_cast<double>(fittedLength) -
                          0.5;
    const double left = std::floor(centre);
    const double fraction = centre - left;
    const auto last = static_cast<double>(sourceLength - 1);
    const auto first = static_cast<int>(std::clamp(left, 0.0, last));
    const auto second = static_cast<int>(std::clamp(left + 1, 0.0, last));
    if (first == second) {  // at an edge both are the edge pixel
        return {first, 1, 1.0, 0.0, 0.0};
    }
    return {first, 2, 1.0 - fraction, 0.0, fraction};
}

std::vector<Span> SampleAxis(const DisplayAxis& axis, std::int64_t sourceLength, Filter filter) {
    std::vector<Span> spans(static_cast<std::size_t>(axis.length));
    for (int d = 0; d < axis.length; ++d) {
        const std::int64_t t = d - axis.offset;
        if (t >= 0 && t < axis.fitted) {
            const std::int64_t s = axis.reversed ? axis.fitted - 1 - t : t;
            spans[static_cast<std::size_t>(d)] = filter == Filter::Area
                                                     ? AreaSpan(s, sourceLength, axis.fitted)
                                                     : BilinearSpan(s, sourceLength, axis.fitted);
        }
    }
    return spans;
}

// A whole enlargement in both directions is drawn by repeating pixels, which area sampling does exactly
// (every display pixel lies inside one source pixel); other enlargements are bilinear.
Filter FilterFor(std::int64_t sourceLength, std::int64_t fittedLength, bool wholeEnlargementBothWays) {
    return wholeEnlargementBothWays || fittedLength <= sourceLength ? Filter::Area : Filter::Bilinear;
}

bool IsWholeEnlargement(std::int64_t sourceLength, std::int64_t fittedLength) {
    return fittedLength >= sourceLength && fittedLength % sourceLength == 0;
}

// The span's weighted sum of the levels of the source pixels from..to that it holds; levels[0] is from's.
double WeightedSum(const Span& span, int from, int to, const std::uint8_t* levels) {
    const int begin = std::max(from, span.first);
    const int end = std::min(to, span.End());
    if (begin >= end) {
        return 0;
    }
    const int last = span.End() - 1;
    double sum = 0;
    int x = begin;
    if (x == span.first) {
        sum += span.firstWeight * levels[x - from];
        ++x;
    }
    std::uint64_t middle = 0;
    for (; x < std::min(end, last); ++x) {
        middle += levels[x - from];
    }
    sum += span.middleWeight * static_cast<double>(middle);
    if (end == last + 1 && last != span.first) {
        sum += span.lastWeight * levels[last - from];
    }
    return sum;
}

// The weighted sums of every canvas pixel, as sums[ySample * xSamples.size() + xSample]: of the levels, and
// of the transparency too when the frame has an alpha channel (otherwise those stay empty). The source is
// read a band of columns at a time (GrayRows' tiles), each needed row of it once for every y sample that
// uses it, so no table or buffer grows with the picture.
struct SampledSums {
    std::vector<double> levels;
    std::vector<double> transparency;
};

SampledSums SampleSums(const QImage& frame, const std::vector<Span>& xSpans,
                       const std::vector<Span>& ySpans) {
    const std::size_t xCount = xSpans.size();
    const bool transparent = frame.hasAlphaChannel();
    SampledSums result;
    result.levels.assign(xCount * ySpans.size(), 0.0);
    if (transparent) {
        result.transparency.assign(xCount * ySpans.size(), 0.0);
    }
    int from = frame.width();
    int to = 0;
    for (const Span& span : xSpans) {
        if (span.count > 0) {
            from = std::min(from, span.first);
            to = std::max(to, span.End());
        }
    }
    GrayRows rows(frame);
    std::vector<std::uint8_t> levels(static_cast<std::size_t>(GrayRows::TilePixels));
    std::vector<std::uint8_t> clear(transparent ? levels.size() : 0);
    std::vector<std::size_t> reaching;
    for (int band = from - from % GrayRows::TilePixels; band < to; band += GrayRows::TilePixels) {
        const int bandFrom = std::max(band, from);
        const int bandTo = std::min(band + GrayRows::TilePixels, to);
        reaching.clear();
        for (std::size_t x = 0; x < xCount; ++x) {
            if (xSpans[x].count > 0 && xSpans[x].first < bandTo && xSpans[x].End() > bandFrom) {
                reaching.push_back(x);
            }
        }
        for (std::size_t d = 0; d < ySpans.size(); ++d) {
            const Span& ySpan = ySpans[d];
            for (int i = 0; i < ySpan.count; ++i) {
                rows.Read(ySpan.first + i, bandFrom, bandTo, levels.data(),
                          transparent ? clear.data() : nullptr);
                const double weight = ySpan.Weight(i);
                for (const std::size_t x : reaching) {
                    result.levels[d * xCount + x] +=
                        weight * WeightedSum(xSpans[x], bandFrom, bandTo, levels.data());
                    if (transparent) {
                        result.transparency[d * xCount + x] +=
                            weight * WeightedSum(xSpans[x], bandFrom, bandTo, clear.data());
                    }
                }
            }
        }
    }
    return result;
}

// The same sums from rows read one at a time, top to bottom, every row once: each row is added to every
// canvas pixel it reaches as it is read, in the order SampleSums adds it, and then dropped. Each column
// span's sum of a row is worked out once, however many canvas rows the row reaches.
SampledSums StreamedSums(PixelSize source, bool transparent, const NextGrayRow& nextRow,
                         const std::vector<Span>& xSpans, const std::vector<Span>& ySpans) {
    const std::size_t xCount = xSpans.size();
    SampledSums result;
    result.levels.assign(xCount * ySpans.size(), 0.0);
    if (transparent) {
        result.transparency.assign(xCount * ySpans.size(), 0.0);
    }
    const auto width = static_cast<int>(source.width);
    std::vector<std::uint8_t> levels(static_cast<std::size_t>(width));
    std::vector<std::uint8_t> clear(transparent ? levels.size() : 0);
    std::vector<double> levelSums(xCount);
    std::vector<double> clearSums(xCount);
    for (int y = 0; y < source.height; ++y) {
        nextRow(levels.data(), transparent ? clear.data() : nullptr);
        bool summed = false;
        for (std::size_t d = 0; d < ySpans.size(); ++d) {
            const Span& ySpan = ySpans[d];
            if (ySpan.count == 0 || y < ySpan.first || y >= ySpan.End()) {
                continue;
            }
            if (!summed) {
                for (std::size_t x = 0; x < xCount; ++x) {
                    if (xSpans[x].count > 0) {
                        levelSums[x] = WeightedSum(xSpans[x], 0, width, levels.data());
                        clearSums[x] = transparent ? WeightedSum(xSpans[x], 0, width, clear.data()) : 0;
                    }
                }
                summed = true;
            }
            const double weight = ySpan.Weight(y - ySpan.first);
            for (std::size_t x = 0; x < xCount; ++x) {
                if (xSpans[x].count > 0) {
                    result.levels[d * xCount + x] += weight * levelSums[x];
                    if (transparent) {
                        result.transparency[d * xCount + x] += weight * clearSums[x];
                    }
                }
            }
        }
    }
    return result;
}

std::uint8_t RoundedLevel(double sum) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
}

void CheckCanvas(CanvasSize canvas) {
    if (canvas.width < 1 || canvas.width > DisplayColumns || canvas.height < 1 ||
        canvas.height > DisplayRows) {
        throw std::invalid_argument("A canvas of " + std::to_string(canvas.width) + " x " +
                                    std::to_string(canvas.height) + " is outside 1 x 1 to 128 x 64");
    }
}

// How the canvas's pixels sample a source picture: its axes and the spans of source pixels behind them.
struct Sampling {
    DisplayAxis columns;
    DisplayAxis rows;
    std::vector<Span> xSpans;
    std::vector<Span> ySpans;
};

Sampling SamplingFor(PixelSize source, const PictureGeometry& geometry) {
    CheckCanvas(geometry.canvas);
    const PixelSize fitted =
        FittedSize(RotatedSize(source, geometry.rotation), geometry.fit, geometry.canvas);
    const auto [columns, rows] = DisplayAxes(fitted, geometry);
    const DisplayAxis& xAxis = columns.alongSourceX ? columns : rows;
    const DisplayAxis& yAxis = columns.alongSourceX ? rows : columns;
    const bool whole =
        IsWholeEnlargement(source.width, xAxis.fitted) && IsWholeEnlargement(source.height, yAxis.fitted);
    return {columns, rows, SampleAxis(xAxis, source.width, FilterFor(source.width, xAxis.fitted, whole)),
            SampleAxis(yAxis, source.height, FilterFor(source.height, yAxis.fitted, whole))};
}

GrayPicture FromSums(const Sampling& sampling, const SampledSums& sums, CanvasSize canvas) {
    const std::vector<Span>& xSpans = sampling.xSpans;
    const std::vector<Span>& ySpans = sampling.ySpans;
    const bool columnsAlongX = sampling.columns.alongSourceX;
    GrayPicture picture;
    picture.size = canvas;
    for (int v = 0; v < canvas.height; ++v) {
        for (int u = 0; u < canvas.width; ++u) {
            const auto xs = static_cast<std::size_t>(columnsAlongX ? u : v);
            const auto ys = static_cast<std::size_t>(columnsAlongX ? v : u);
            const auto at = static_cast<std::size_t>(v * canvas.width + u);
            const std::size_t sample = ys * xSpans.size() + xs;
            picture.inPicture[at] = xSpans[xs].count > 0 && ySpans[ys].count > 0;
            picture.level[at] = picture.inPicture[at] ? RoundedLevel(sums.levels[sample]) : 255;
            if (picture.inPicture[at] && !sums.transparency.empty()) {
                picture.transparency[at] = RoundedLevel(sums.transparency[sample]);
            }
        }
    }
    return picture;
}

}  // namespace

GrayPicture MakeGrayPicture(const QImage& frame, const PictureGeometry& geometry) {
    if (frame.isNull()) {
        throw std::invalid_argument("MakeGrayPicture needs a decoded picture, not a null image");
    }
    const Sampling sampling = SamplingFor({frame.width(), frame.height()}, geometry);
    return FromSums(sampling, SampleSums(frame, sampling.xSpans, sampling.ySpans), geometry.canvas);
}

GrayPicture MakeGrayPicture(PixelSize source, bool transparent, const NextGrayRow& nextRow,
                            const PictureGeometry& geometry) {
    if (source.width <= 0 || source.height <= 0) {
        throw std::invalid_argument("MakeGrayPicture needs a picture of at least one pixel");
    }
    const Sampling sampling = SamplingFor(source, geometry);
    return FromSums(sampling, StreamedSums(source, transparent, nextRow, sampling.xSpans, sampling.ySpans),
                    geometry.canvas);
}

}  // namespace lcd
