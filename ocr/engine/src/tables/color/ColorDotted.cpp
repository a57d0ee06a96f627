/*
 * Finds the dotted lines of a grey page by thresholding it once, labelling the components of the
 * bit image and searching them for lines of dots. TensenMain drives this: otsu fills the bit
 * image, lbefs_xy turns it into a component table, and tensen_tate looks for vertical lines before
 * tensen_yoko looks for horizontal ones. The order matters, since both searches share the table,
 * the chain and mark arrays and one dot array.
 */
#include "tables/color/ColorDotted.h"

#include "glyphread/Memory.h"
#include "tables/label/Lbefs.h"
#include "tables/label/TableLabel.h"
#include "tables/sel/DottedSel.h"
#include "tables/sel/FrameRecognizer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kLabelWorkBytes = 0xC00000;
constexpr size_t kLabelRecords = 0x80000;

} // namespace

extern "C" {

// Each t is tried as the last grey of the dark class, with w its share of the pixels and m its
// partial mean; value is the between-class variance. The strict comparison keeps the lowest t of a
// tie: half the pixels at 10 and half at 200 give 9025 from t = 10 to 199, and 10 is returned. An
// empty or single-grey image gives 0 with criterion 0.
int threshold_otsu_gray(const uint8_t* grey, int width, int height, float* criterion) {
    const size_t total = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    size_t count[256] = {};
    for (size_t i = 0; i < total; ++i)
        ++count[grey[i]];
    float p[256];
    float mT = 0;
    for (int i = 0; i < 256; ++i) {
        p[i] = total ? float(count[i]) / float(total) : 0.f;
        mT += float(i) * p[i];
    }
    int best = 0;
    float bestValue = 0, w = 0, m = 0;
    for (int t = 0; t < 256; ++t) {
        w += p[t];
        m += float(t) * p[t];
        const float d = w * (1 - w);
        const float value = d < 0.00001f ? 0.f : (mT * w - m) * (mT * w - m) / d;
        if (value > bestValue) bestValue = value, best = t;
    }
    if (criterion) *criterion = bestValue;
    return best;
}

// Pixel bits are both set and cleared, so their old content does not matter; the padding bits
// behind the last pixel of a row keep whatever the buffer held.
void binarize(const uint8_t* grey, int width, int height, int threshold, uint8_t* bits) {
    const int rowBytes = (width + 7) / 8;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t& b = bits[size_t(y) * rowBytes + x / 8];
            const uint8_t mask = uint8_t(0x80 >> (x % 8));
            if (grey[size_t(y) * width + x] > threshold)
                b &= uint8_t(~mask);
            else
                b |= mask;
        }
}

float otsu(const uint8_t* grey, int width, int height, uint8_t* bits) {
    float criterion = 0;
    binarize(grey, width, height, threshold_otsu_gray(grey, width, height, &criterion), bits);
    return criterion;
}

int TensenMain(const uint8_t* grey, int width, int height, COLOR_TENSEN_TATE** tateOut,
               COLOR_TENSEN_YOKO** yokoOut, int* tateCount, int* yokoCount) {
    *tateCount = 0, *yokoCount = 0;
    if (read_param_nofile(1) != 0) return 0;
    if (!grey || width <= 0 || height <= 0) return 0;
    // Labelling runs over whole bytes: a width of 1001 is handled as 126 bytes, that is 1008
    // pixels.
    const int rowBytes = (width + 7) / 8, rowBits = rowBytes * 8;
    GrArray<uint8_t> bits{size_t(rowBytes) * size_t(height)};
    if (!bits.ok()) return 0;
    otsu(grey, width, height, bits.data());

    GrArray<uint8_t> work{kLabelWorkBytes};
    GrArray<LB32> labels{kLabelRecords};
    GrArray<int32_t> rows{size_t(rowBytes) * 8 * 2};
    if (!work.ok() || !labels.ok() || !rows.ok()) return 0;
    initlb2_xy(bits.data(), rowBits, height);
    int32_t n = 0, error = 0;
    if (lbefs_xy(bits.data(), rows.data(), work.data(), rowBits, 0, 0, rowBits - 1, height - 1, &n,
                 labels.data(), &error) < 0 ||
        error != 0)
        return 0;
    // The large buffers are given back before the search arrays are allocated; table keeps just
    // the n + 1 records in use.
    work.reset(0), rows.reset(0), bits.reset(0);
    GrArray<LB32> table{size_t(n) + 1};
    if (!table.ok()) return 0;
    std::memcpy(table.data(), labels.data(), sizeof(LB32) * (size_t(n) + 1));
    labels.reset(0);

    const size_t n1 = size_t(n) + 1, fifth = size_t(n) / 5 + 1;
    // Shared by both searches: the vertical one writes from the start, the horizontal one behind
    // its m dots.
    GrArray<TSDOT> dots{2 * n1};
    GrArray<int32_t> chain{n1}, s1{n1}, s2{n1};
    GrArray<uint8_t> tMarks{n1};
    GrArray<int8_t> tSides{fifth}, ySides{fifth};
    GrArray<TATE_LINE> tate{fifth};
    GrArray<YOKO_LINE> yoko{fifth};
    GrArray<TSRANGE> tRanges{fifth}, yRanges{fifth};
    if (!dots.ok() || !chain.ok() || !s1.ok() || !s2.ok() || !tMarks.ok() || !tSides.ok() || !ySides.ok() ||
        !tate.ok() || !yoko.ok() || !tRanges.ok() || !yRanges.ok())
        return 0;
    int m = 0;
    const int tc = tensen_tate(table.data(), n, chain.data(), s1.data(), s2.data(), tMarks.data(),
                               tate.data(), 0, tSides.data(), &m, dots.data(), tRanges.data());
    // With dots used by vertical lines, the table is reduced first and the horizontal search gets
    // the remaining count.
    const int left = m > 0 ? tensen_label_del(table.data(), n, chain.data(), m) : n;
    // The horizontal search reuses the mark array, so the vertical marks must be cleared.
    std::fill(tMarks.data(), tMarks.data() + n1, uint8_t(0));
    int ym = 0;
    const int yc = tensen_yoko(table.data(), left, chain.data(), s1.data(), s2.data(), tMarks.data(),
                               yoko.data(), 0, ySides.data(), &ym, dots.data() + m, yRanges.data());

    // At least one entry is requested, so null means out of memory and not "no lines"; the caller
    // gets an array to free even with a count of 0.
    auto* tOut =
        static_cast<COLOR_TENSEN_TATE*>(GR_CALLOC(size_t(std::max(tc, 1)), sizeof(COLOR_TENSEN_TATE)));
    auto* yOut =
        static_cast<COLOR_TENSEN_YOKO*>(GR_CALLOC(size_t(std::max(yc, 1)), sizeof(COLOR_TENSEN_YOKO)));
    if (!tOut || !yOut) {
        if (tOut) GR_FREE(tOut);
        if (yOut) GR_FREE(yOut);
        return 0;
    }
    for (int i = 0; i < tc; ++i) {
        const TATE_LINE& l = tate[size_t(i)];
        tOut[i] = COLOR_TENSEN_TATE{l.xmin,  l.xmax,     l.y_top, l.y_bottom, i, 1,
                                    l.y_top, l.y_bottom, l.xmax,  l.xmin,     {}};
    }
    for (int i = 0; i < yc; ++i) {
        const YOKO_LINE& l = yoko[size_t(i)];
        yOut[i] = COLOR_TENSEN_YOKO{l.x_left, l.ymin, l.x_right, l.ymax, i, l.x_right,
                                    l.x_left, l.ymin, l.ymax,    1,      1, {}};
    }
    *tateOut = tOut, *yokoOut = yOut;
    *tateCount = tc, *yokoCount = yc;
    return 1;
}

} // extern "C"
