// SPDX-License-Identifier: GPL-3.0-or-later
#include "PngFilters.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace lcd {
namespace {

std::uint8_t Byte(int value) {
    return static_cast<std::uint8_t>(value);
}

int Paeth(int left, int above, int aboveLeft) {
    const int toLeft = std::abs(above - aboveLeft);
    const int toAbove = std::abs(left - aboveLeft);
    const int toAboveLeft = std::abs(left + above - 2 * aboveLeft);
    if (toLeft <= toAbove && toLeft <= toAboveLeft) {
        return left;
    }
    return toAbove <= toAboveLeft ? above : aboveLeft;
}

// The filters undone from `in` into `out`, each byte against the bytes one pixel to the left (already
// undone), above and above-left; `bpp` bytes a pixel, at least 1.
void UnfilterAverage(const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* out, std::size_t n,
                     std::size_t bpp) {
    for (std::size_t i = 0; i < bpp; ++i) {
        out[i] = Byte(in[i] + above[i] / 2);
    }
    for (std::size_t i = bpp; i < n; ++i) {
        out[i] = Byte(in[i] + (out[i - bpp] + above[i]) / 2);
    }
}

void UnfilterPaeth(const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* out, std::size_t n,
                   std::size_t bpp) {
    for (std::size_t i = 0; i < bpp; ++i) {
        out[i] = Byte(in[i] + above[i]);
    }
    for (std::size_t i = bpp; i < n; ++i) {
        out[i] = Byte(in[i] + Paeth(out[i - bpp], above[i], above[i - bpp]));
    }
}

#if defined(__SSE2__)
// Average and Paeth depend on the pixel just undone, so a row is done a pixel at a time; for pixels of 3
// and 4 bytes (8-bit RGB and RGBA, most large pictures) every channel of a pixel at once. Four bytes are
// loaded and stored whatever the pixel's size: the buffers have PngFilterPadding bytes beyond the row, and a
// 3-byte pixel's fourth byte stored is overwritten by the next pixel.
__m128i LoadPixel(const std::uint8_t* at) {
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, at, 4);
    return _mm_cvtsi32_si128(static_cast<int>(pixel));
}

void StorePixel(std::uint8_t* at, __m128i pixel) {
    const auto value = static_cast<std::uint32_t>(_mm_cvtsi128_si32(pixel));
    std::memcpy(at, &value, 4);
}

__m128i Abs16(__m128i value) {
    return _mm_max_epi16(value, _mm_sub_epi16(_mm_setzero_si128(), value));
}

template <std::size_t Bpp>
void UnfilterAveragePixels(const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* out,
                           std::size_t n) {
    const __m128i ones = _mm_set1_epi8(1);
    __m128i left = _mm_setzero_si128();
    for (std::size_t i = 0; i < n; i += Bpp) {
        const __m128i up = LoadPixel(above + i);
        // _mm_avg_epu8 rounds up; the filter rounds down.
        const __m128i mean =
            _mm_sub_epi8(_mm_avg_epu8(left, up), _mm_and_si128(_mm_xor_si128(left, up), ones));
        left = _mm_add_epi8(LoadPixel(in + i), mean);
        StorePixel(out + i, left);
    }
}

// The predictor is whichever of left, above and above-left lies nearest left + above - aboveLeft, in that
// order of preference, as Paeth above; in 16-bit lanes so that the distances do not overflow.
template <std::size_t Bpp>
void UnfilterPaethPixels(const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* out,
                         std::size_t n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowByte = _mm_set1_epi16(0xFF);
    __m128i left = zero;
    __m128i aboveLeft = zero;
    for (std::size_t i = 0; i < n; i += Bpp) {
        const __m128i up = _mm_unpacklo_epi8(LoadPixel(above + i), zero);
        const __m128i fromLeft = _mm_sub_epi16(up, aboveLeft);
        const __m128i fromAbove = _mm_sub_epi16(left, aboveLeft);
        const __m128i toLeft = Abs16(fromLeft);
        const __m128i toAbove = Abs16(fromAbove);
        const __m128i toAboveLeft = Abs16(_mm_add_epi16(fromLeft, fromAbove));
        const __m128i nearest = _mm_min_epi16(_mm_min_epi16(toLeft, toAbove), toAboveLeft);
        const __m128i takeLeft = _mm_cmpeq_epi16(toLeft, nearest);
        const __m128i takeAbove = _mm_andnot_si128(takeLeft, _mm_cmpeq_epi16(toAbove, nearest));
        const __m128i predictor =
            _mm_or_si128(_mm_or_si128(_mm_and_si128(takeLeft, left), _mm_and_si128(takeAbove, up)),
                         _mm_andnot_si128(_mm_or_si128(takeLeft, takeAbove), aboveLeft));
        const __m128i filtered = _mm_unpacklo_epi8(LoadPixel(in + i), zero);
        left = _mm_and_si128(_mm_add_epi16(filtered, predictor), lowByte);
        StorePixel(out + i, _mm_packus_epi16(left, left));
        aboveLeft = up;
    }
}
#endif

}  // namespace

bool UndoPngFilter(std::uint8_t filter, const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* out,
                   std::size_t n, std::size_t bpp) {
    switch (filter) {
        case 0:
            std::copy(in, in + n, out);
            return true;
        case 1:
            std::copy(in, in + bpp, out);
            for (std::size_t i = bpp; i < n; ++i) {
                out[i] = Byte(in[i] + out[i - bpp]);
            }
            return true;
        case 2:
            for (std::size_t i = 0; i < n; ++i) {
                out[i] = Byte(in[i] + above[i]);
            }
            return true;
        case 3:
#if defined(__SSE2__)
            if (bpp == 3 || bpp == 4) {
                bpp == 3 ? UnfilterAveragePixels<3>(in, above, out, n)
                         : UnfilterAveragePixels<4>(in, above, out, n);
                return true;
            }
#endif
            UnfilterAverage(in, above, out, n, bpp);
            return true;
        case 4:
#if defined(__SSE2__)
            if (bpp == 3 || bpp == 4) {
                bpp == 3 ? UnfilterPaethPixels<3>(in, above, out, n)
                         : UnfilterPaethPixels<4>(in, above, out, n);
                return true;
            }
#endif
            UnfilterPaeth(in, above, out, n, bpp);
            return true;
        default:
            return false;
    }
}

}  // namespace lcd
