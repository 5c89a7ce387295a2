// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureArguments.h"

#include <charconv>
#include <optional>
#include <utility>

namespace lcd {

// On any error `threshold` is left unchanged. Example: "128" is accepted, while "256" and "-1" get
// the message.
std::string ParseThreshold(std::string_view value, int& threshold) {
    const std::optional<unsigned> parsed = WholeNumber(value);
    if (!parsed || *parsed > 255) {
        return "--threshold needs a whole number from 0 to 255, not '" + VisibleText(std::string(value)) +
               "'";
    }
    threshold = static_cast<int>(*parsed);
    return {};
}

namespace {

// Two whole numbers with `separator` between them.
std::optional<std::pair<unsigned, unsigned>> NumberPair(std::string_view value, char separator) {
    // Splits at the first separator only; everything after it goes whole to WholeNumber, which
    // decides whether it is a number.
    const std::size_t at = value.find(separator);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<unsigned> first = WholeNumber(value.substr(0, at));
    const std::optional<unsigned> second = WholeNumber(value.substr(at + 1));
    if (!first || !second) {
        return std::nullopt;
    }
    return std::pair{*first, *second};
}

}  // namespace

std::string ParseToneStep(std::string_view option, std::string_view value, int& step) {
    int parsed = 0;
    // The whole value must be consumed: "12abc" fails the end check, and an empty value is refused
    // before anything else counts. Values outside ±MaxToneStep are refused, and `step` is changed
    // only on success.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
        parsed < -MaxToneStep || parsed > MaxToneStep) {
        return std::string(option) + " needs a whole number from -100 to 100, not '" +
               VisibleText(std::string(value)) + "'";
    }
    step = parsed;
    return {};
}

std::string ParseGamma(std::string_view value, double& gamma) {
    double parsed = 0;
    // The negated comparisons also refuse a NaN that from_chars may parse, since every comparison
    // with NaN is false.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
        !(parsed >= MinGamma) || !(parsed <= MaxGamma)) {
        return "--gamma needs a number from 0.1 to 10, not '" + VisibleText(std::string(value)) + "'";
    }
    gamma = parsed;
    return {};
}

std::string ParseCanvasSize(std::string_view value, CanvasSize& size) {
    const auto pair = NumberPair(value, 'x');
    // Both sides start at 1, so "0x10" is refused while "128x64" is the largest size accepted.
    if (!pair || pair->first < 1 || pair->first > DisplayColumns || pair->second < 1 ||
        pair->second > DisplayRows) {
        return "--size needs WxH from 1x1 to 128x64, not '" + VisibleText(std::string(value)) + "'";
    }
    size = {static_cast<int>(pair->first), static_cast<int>(pair->second)};
    return {};
}

std::string ParsePlace(std::string_view value, PicturePlace& at) {
    const auto pair = NumberPair(value, ',');
    // The numbers are unsigned, so only the upper bound needs checking: "127,63" is the last place
    // on the display, and "128,0" is refused.
    if (!pair || pair->first >= DisplayColumns || pair->second >= DisplayRows) {
        return "--at needs X,Y on the display (X 0-127, Y 0-63), not '" + VisibleText(std::string(value)) +
               "'";
    }
    at = {static_cast<int>(pair->first), static_cast<int>(pair->second)};
    return {};
}

}  // namespace lcd
