/*
 * Judges whether a recognised character is printed type by holding its recognition distance
 * against limits for its code. dd_is_katsuji scales the distance to table units, and
 * dd_is_katsuji_in finds the code's row by binary search; without a usable row, fixed limits per
 * code band decide. RecogChar stands apart and recognises an element's rectangle as one character.
 */
#include "regions/ryouiki/PrintedType.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct Fallback {
    uint32_t below; // first code past the band
    int threshold, upper;
};

// Bands must ascend, since the first one whose end lies above the code wins: 0x889F itself falls
// in the second. The last end, 0x10000, takes in every remaining 16-bit code.
constexpr Fallback kFallbacks[] = {
    {0x889F, 978, 1110}, {0x9FF9, 1374, 1553}, {0xEAA1, 1542, 1640}, {0x10000, 1200, 1300}};

bool usable(const DistanceRow& r) {
    return r.threshold != -1 && r.mean >= 0.01 && r.deviation >= 0.01;
}

int decide(int64_t x, int64_t threshold, int64_t band) {
    if (x <= threshold) return 1;
    return x <= band ? -1 : 0;
}

} // namespace

extern "C" {

// Compares codes only, so a search key needs no other field set.
int dd_code_compare(const void* lhs, const void* rhs) {
    const uint16_t a = static_cast<const DistanceRow*>(lhs)->code;
    const uint16_t b = static_cast<const DistanceRow*>(rhs)->code;
    return a < b ? -1 : a > b ? 1 : 0;
}

int dd_check_katsuji(int distance, DistanceRow row) {
    // The wider limit wins: upper 1000, mean 600 and deviation 120 give 1080.
    const double band = std::max(double(row.upper), row.mean + 4.0 * row.deviation);
    if (distance <= row.threshold) return 1;
    return double(distance) <= band ? -1 : 0;
}

int dd_check_katsuji_general(uint32_t distance, DistanceRow row) {
    const uint16_t x = uint16_t(distance);
    for (const Fallback& f : kFallbacks)
        if (row.code < f.below) return decide(x, f.threshold, f.upper);
    return 0;
}

int dd_is_katsuji_in(const DistanceRow* rows, int count, uint32_t code, uint32_t distance) {
    DistanceRow key{};
    key.code = uint16_t(code);
    const auto* row = count > 0 ? static_cast<const DistanceRow*>(std::bsearch(
                                      &key, rows, size_t(count), sizeof(DistanceRow), dd_code_compare))
                                : nullptr;
    if (row && usable(*row)) return dd_check_katsuji(int(uint16_t(distance)), *row);
    return dd_check_katsuji_general(distance, key);
}

uint32_t dd_scale_distance(uint32_t distance, int scale) {
    // Adding 500 rounds to nearest: distance 1001 at scale 1500 gives 1502. A negative scale
    // counts as 0.
    const uint64_t scaled = (uint64_t(uint16_t(distance)) * uint64_t(std::max(scale, 0)) + 500) / 1000;
    return uint32_t(std::min<uint64_t>(scaled, 0xFFFF));
}

int dd_is_katsuji(uint32_t code, uint32_t distance) {
    return dd_is_katsuji_in(distance_distribution, distance_distribution_count, code,
                            dd_scale_distance(distance, distance_scale));
}

uint32_t RecogChar(const VUMOOCR_IMAGE* source, int scale, const Element* e, VUMOOCR_ONECHAR* candidates,
                   const TbArea* context) {
    // Works on a copy, so the caller's context keeps its own source and scale.
    TbArea where = *context;
    where.source = source;
    where.scale = scale;
    TbRect r{};
    // A rectangle outside the source is a failed recognition, never a wrapped position.
    if (MapToRecognitionSource(&where, TbRect{e->xs, e->ys, e->xe, e->ye}, &r)) return 9;
    VUMOOCR_IMAGE image{};
    // The image chosen must match the coordinates mapped above: the source only when one is given
    // with a nonzero scale.
    const VUMOOCR_IMAGE& from = source && scale != 0 ? *source : context->image;
    image.resolution = from.resolution;
    image.rowBytes = from.rowBytes;
    image.rows = from.rows;
    image.bits = from.bits;
    image.area = VUMOOCR_AREA{r.xs, r.ys, r.xe, r.ye};
    VUMOOCR_PARAM param{};
    param.mode = 2;
    param.category = 0x1FFFF;
    return vumo_ocr_char(nullptr, candidates, image, param) & 0xFFFF;
}

} // extern "C"
