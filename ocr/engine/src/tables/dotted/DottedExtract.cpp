/*
 * Finds dotted ruled lines on a 1-bit page and returns them with the remaining components and a
 * reduced page. dotted_line labels a copy of the page, halved above 600 dpi, sets the scaled
 * parameters and lets extract_dotted_line group dot chains into lines, reject doubtful ones and
 * extend their ends; it then drops noise records and converts coordinates to the reduced scale.
 * Dots leave the component table when they join a line and return to it when a verdict rejects
 * that line. The v_ globals are shared state that trans_param must set before an extraction.
 * make_lbtbl_del_tensen is a separate route that whitens dotted lines and noise in the caller's
 * own image.
 */
#include "glyphread/Memory.h"
#include "tables/dotted/DottedModule.h"
#include "tables/dotted/DottedOverlap.h"
#include "tables/label/DotChain.h"
#include "tables/label/TableLabel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Process-wide and zero until trans_param runs. Each dotted_line call rewrites them for its page,
// so pages of different resolution must not be processed at the same time.
int32_t v_wmax, v_wmin, v_hmax, v_hmin, v_lmax, v_lmin, v_gap, v_length, v_revision;
int32_t v_y_wmax, v_y_wmin, v_y_hmax, v_y_hmin, v_y_lmax, v_y_lmin, v_y_gap, v_y_length, v_y_revision;
int32_t v_ocrbnum = 10, v_y_ocrbnum = 10, extend_box = 9, v_moji_size = 24;

namespace {

using namespace glyphread::tables;

// 48 MiB of scratch for the labelling calls, released right after labelling and before the
// per-label arrays are allocated.
constexpr size_t kLabelWorkBytes = 50331648;
// Compared with the number of components left once the dots are taken out, not with the raw label
// count.
constexpr int kMaxLabelsLeft = 150000;

// The leftmost pixel of a byte is its top bit: x = 10 reads byte 1, shifted right by 5. There is
// no bounds check, so callers clip x and y first.
bool black(const uint8_t* image, int rowBytes, int x, int y) {
    return (image[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
}

// Only ever sets bits, so the target must start zeroed; the reduction buffers come from GR_CALLOC
// for this reason.
void setBlack(uint8_t* image, int rowBytes, int x, int y) {
    image[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
}

// Reduces by b in both directions; rows of outBytes bytes, outHeight rows.
void reduceBy(const uint8_t* image, int rowBytes, int height, int b, uint8_t* out, int outBytes,
              int outHeight) {
    // Each black source pixel blackens the output pixel it falls in, which keeps thin strokes that
    // sampling would lose. The scan covers whole bytes, so the padding bits at the end of a row
    // count as pixels too.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < rowBytes * 8; ++x)
            if (black(image, rowBytes, x, y) && x / b < outBytes * 8 && y / b < outHeight)
                setBlack(out, outBytes, x / b, y / b);
}

int copyImage(const uint8_t* image, int width, int height, int dpi, int* ow, int* oh, uint8_t** out,
              int* odpi) {
    // Widened to size_t before multiplying, so a large page does not overflow int.
    const size_t bytes = size_t((width + 7) / 8) * size_t(height);
    *out = static_cast<uint8_t*>(GR_MALLOC(bytes ? bytes : 1));
    if (!*out) return kDottedMemory;
    if (bytes) std::memcpy(*out, image, bytes);
    *ow = width, *oh = height, *odpi = dpi;
    return 0;
}

// Inclusive corners of the dots gathered so far for one line.
struct Extent {
    int x1, y1, x2, y2;
};

// Groups dots[0..m) into lines: breaks(prev, dot) closes the current line; close(k, box, first, last).
template <typename Breaks, typename Close>
int groupLines(const TSDOT* dots, int m, Breaks breaks, Close close) {
    // Each dot is compared only with the one before it, so the dots must arrive ordered line by
    // line. The ranges passed to close are inclusive, contiguous and cover 0..m-1: with m = 5 and
    // a break at k = 3 they are 0..2 and 3..4, and 2 is returned.
    if (m <= 0) return 0;
    int lines = 0, start = 0;
    Extent box{dots[0].x1, dots[0].y1, dots[0].x2, dots[0].y2};
    for (int k = 1; k < m; ++k) {
        const TSDOT& d = dots[k];
        if (breaks(dots[k - 1], d)) {
            close(lines++, box, start, k - 1);
            start = k;
            box = {d.x1, d.y1, d.x2, d.y2};
        } else {
            box = {std::min(box.x1, int(d.x1)), std::min(box.y1, int(d.y1)), std::max(box.x2, int(d.x2)),
                   std::max(box.y2, int(d.y2))};
        }
    }
    // The last line has no following dot to close it, so it is closed here.
    close(lines++, box, start, m - 1);
    return lines;
}

// chain holds record indices into table. The boxes are copied because extract_dotted_line deletes
// those records right afterwards. Coordinates are narrowed to 16 bits, so they must stay below
// 65536.
int chainToDots(const LB32* table, const int32_t* chain, int m, TSDOT* dots) {
    for (int k = 0; k < m; ++k) {
        const LB32& l = table[chain[k]];
        dots[k] = TSDOT{uint16_t(l.xs), uint16_t(l.ys), uint16_t(l.xe), uint16_t(l.ye)};
    }
    return m;
}

// Compacts lines, flags and ranges in step, keeping their order, and appends the dots of each
// rejected line to the table as new records. When capacity would be exceeded it returns with the
// arrays partly compacted and *lineCount unchanged, so the caller must abandon the result.
template <typename Line>
int removeLines(const int32_t* verdicts, int capacity, const TSDOT* dots, LB32* table, int* labelCount,
                Line* lines, int* lineCount, int8_t* flags, TSRANGE* ranges) {
    int kept = 0;
    for (int i = 0; i < *lineCount; ++i) {
        if (verdicts[i] != 0) {
            const int k = ranges[i].last - ranges[i].first + 1;
            // Tested for the whole line before its first record is written, so no line is restored
            // in part.
            if (*labelCount + k > capacity) return kDottedLabels;
            for (int d = ranges[i].first; d <= ranges[i].last; ++d) {
                // Records are numbered from 1, hence the increment before use.
                LB32& l = table[++*labelCount];
                l = LB32{uint32_t(*labelCount), dots[d].x1, dots[d].y1, dots[d].x2, dots[d].y2, 0, 0};
            }
            continue;
        }
        if (kept != i) lines[kept] = lines[i], flags[kept] = flags[i], ranges[kept] = ranges[i];
        // order is kept equal to the line's index, also for lines that did not move.
        lines[kept].order = kept;
        ++kept;
    }
    *lineCount = kept;
    return 0;
}

// Removes the labels of the dots of lines [0, count) from the table; the new label count.
int deleteDotLabels(LB32* table, int labelCount, const int32_t* chain, int m) {
    // With no dots there is nothing in chain to read, and the count stays as it is.
    if (m <= 0) return labelCount;
    return tensen_label_del(table, labelCount, chain, m);
}

// One verdict pass followed by the removal of the lines it rejects.
template <typename Line, typename Check>
int verdictPass(int32_t* verdicts, int capacity, const TSDOT* dots, LB32* table, int* labelCount, Line* lines,
                int* lineCount, int8_t* flags, TSRANGE* ranges, Check check) {
    // Verdicts are indexed by current line position, and the removal below shifts positions.
    // Without clearing, a verdict of the previous pass could hit another line.
    std::fill(verdicts, verdicts + std::max(*lineCount, 1), 0);
    check();
    return removeLines(verdicts, capacity, dots, table, labelCount, lines, lineCount, flags, ranges);
}

void scaleDown(uint16_t& v, int s) {
    v = uint16_t(v / s);
}

} // namespace

extern "C" {

// Must be called with the resolution of the labelled image, which for a halved page is not that of
// the caller's page.
void trans_param(int dpi) {
    // The base values apply up to 200 dpi and grow linearly above it. Multiplying before dividing
    // keeps the fraction until the end: a value of 9 at 300 dpi gives 2700 / 200 = 13.
    auto scaled = [&](int32_t p) { return dpi > 200 ? dpi * p / 200 : p; };
    v_wmax = scaled(WMAX), v_wmin = scaled(WMIN), v_hmax = scaled(HMAX), v_hmin = scaled(HMIN);
    v_lmax = scaled(LMAX), v_lmin = scaled(LMIN), v_gap = scaled(GAP), v_length = scaled(LENGTH);
    v_revision = scaled(REVISION);
    v_y_wmax = scaled(Y_WMAX), v_y_wmin = scaled(Y_WMIN), v_y_hmax = scaled(Y_HMAX),
    v_y_hmin = scaled(Y_HMIN);
    v_y_lmax = scaled(Y_LMAX), v_y_lmin = scaled(Y_LMIN), v_y_gap = scaled(Y_GAP),
    v_y_length = scaled(Y_LENGTH);
    v_y_revision = scaled(Y_REVISION);
    extend_box = dpi > 200 ? dpi * 9 / 200 : 9;
    v_moji_size = dpi > 200 ? dpi * 24 / 200 : 24;
    // These two are copied without scaling.
    v_ocrbnum = OCRBNUM, v_y_ocrbnum = Y_OCRBNUM;
    // The parameter blocks copy the globals by value, so they have to be filled after the
    // assignments above.
    gDotChainScaledH = DotChainParams{v_wmin, v_wmax, v_hmin, v_hmax, v_lmin, v_lmax, v_gap, v_ocrbnum};
    gDotChainScaledV =
        DotChainParams{v_y_wmin, v_y_wmax, v_y_hmin, v_y_hmax, v_y_lmin, v_y_lmax, v_y_gap, v_y_ocrbnum};
}

// On success the caller owns *out and releases it with GR_FREE; on failure *out is null.
int S_Make600DPIImage(const uint8_t* image, int width, int height, int dpi, int* outWidth, int* outHeight,
                      uint8_t** out, int* outDpi, int* factor) {
    *out = nullptr;
    // Above 600 dpi the page is halved exactly once: 1200 becomes 600 and 2400 becomes 1200.
    if (dpi <= 600) {
        *factor = 1;
        return copyImage(image, width, height, dpi, outWidth, outHeight, out, outDpi);
    }
    // The output width is a whole number of bytes: a width of 20 has 3-byte rows, which become 2
    // bytes, so *outWidth is 16.
    const int rowBytes = (width + 7) / 8, outBytes = (rowBytes + 1) / 2, oh = (height + 1) / 2;
    *out = static_cast<uint8_t*>(GR_CALLOC(size_t(outBytes) * size_t(std::max(oh, 1)), 1));
    if (!*out) return kDottedMemory;
    reduceBy(image, rowBytes, height, 2, *out, outBytes, oh);
    *outWidth = outBytes * 8, *outHeight = oh, *outDpi = dpi / 2, *factor = 2;
    return 0;
}

// Ownership of *out is as in S_Make600DPIImage. A copied page keeps its exact width, while a
// reduced one gets a width rounded up to whole bytes.
int S_MakeReduceImage(const uint8_t* image, int width, int height, int dpi, int* outWidth, int* outHeight,
                      uint8_t** out, int* outDpi, int* factor) {
    *out = nullptr;
    if (*factor <= 1) return copyImage(image, width, height, dpi, outWidth, outHeight, out, outDpi);
    // The capped factor is written back because dotted_line derives its coordinate divisor from
    // it.
    const int b = std::min(*factor, 8);
    *factor = b;
    const int rowBytes = (width + 7) / 8;
    // Both sizes round up so that partial blocks at the edges keep an output pixel. For width 100
    // and b = 3, the 104 row bits give 35 pixels, stored in 5 bytes, so *outWidth is 40.
    const int oh = (height + b - 1) / b, outBytes = ((8 * rowBytes + b - 1) / b + 7) / 8;
    *out = static_cast<uint8_t*>(GR_CALLOC(size_t(outBytes) * size_t(std::max(oh, 1)), 1));
    if (!*out) return kDottedMemory;
    reduceBy(image, rowBytes, height, b, *out, outBytes, oh);
    *outWidth = outBytes * 8, *outHeight = oh, *outDpi = dpi / b;
    return 0;
}

// Lets labelall_y_w order the dot records into chain, copies them to dots and cuts that sequence
// into vertical lines. chain is left filled, because the caller needs it to delete the same
// records.
int tensen_tate_var(const LB32* table, int n, int32_t* chain, int32_t* scratch1, int32_t* scratch2,
                    uint8_t* marks, TATE_LINE* lines, int8_t* flags, int* dotCount, TSDOT* dots,
                    TSRANGE* ranges) {
    const int m = chainToDots(table, chain, labelall_y_w(table, n, chain, scratch1, scratch2, marks), dots);
    *dotCount = m;
    return groupLines(
        dots, m,
        [](const TSDOT& p, const TSDOT& d) {
            // A new line starts when the white gap below the previous dot is too large or the left
            // edge jumps sideways. Since only neighbours are compared, a slightly slanted line
            // stays in one piece.
            return int(d.y1) - int(p.y2) > v_y_lmax || std::abs(int(d.x1) - int(p.x1)) > v_y_gap;
        },
        [&](int k, const Extent& b, int d0, int d1) {
            TATE_LINE& l = lines[k];
            l = TATE_LINE{};
            l.xmin = b.x1, l.xmax = b.x2;
            // The ends are pushed outwards by v_y_revision. Only the top is clamped, as the image
            // height is not known here, so y_bottom may lie below the page.
            l.y_top = std::max(0, b.y1 - v_y_revision), l.y_bottom = b.y2 + v_y_revision;
            l.order = k, l.kind = 1;
            ranges[k] = TSRANGE{d0, d1};
            // Tells which side of the box the last dot leans to: 1 for right, -1 for left. In a
            // box of 10..20 a last dot at 14..20 has 0 to its right and 4 to its left, giving 1. A
            // tie, as with perfectly aligned dots, gives -1.
            flags[k] = int8_t(b.x2 - dots[d1].x2 < dots[d1].x1 - b.x1 ? 1 : -1);
        });
}

// The horizontal counterpart of tensen_tate_var, with x and y exchanged and the parameters without
// y in their names.
int tensen_yoko_var(const LB32* table, int n, int32_t* chain, int32_t* scratch1, int32_t* scratch2,
                    uint8_t* marks, YOKO_LINE* lines, int8_t* flags, int* dotCount, TSDOT* dots,
                    TSRANGE* ranges) {
    const int m = chainToDots(table, chain, labelall_v(table, n, chain, scratch1, scratch2, marks), dots);
    *dotCount = m;
    return groupLines(
        dots, m,
        [](const TSDOT& p, const TSDOT& d) {
            return int(d.x1) - int(p.x2) > v_lmax || std::abs(int(d.y1) - int(p.y1)) > v_gap;
        },
        [&](int k, const Extent& b, int d0, int d1) {
            YOKO_LINE& l = lines[k];
            l = YOKO_LINE{};
            l.ymin = b.y1, l.ymax = b.y2;
            // Only the left end is clamped; x_right may exceed the page width.
            l.x_right = b.x2 + v_revision, l.x_left = std::max(0, b.x1 - v_revision);
            l.order = k, l.pair_state = 1, l.kind = 1;
            ranges[k] = TSRANGE{d0, d1};
            // Here 1 means that the last dot lies nearer the bottom of the box, and -1 nearer the
            // top or centred.
            flags[k] = int8_t(b.y2 - dots[d1].y2 < dots[d1].y1 - b.y1 ? 1 : -1);
        });
}

int remove_tensen_tate(const int32_t* verdicts, int capacity, const TSDOT* dots, LB32* table, int* labelCount,
                       TATE_LINE* lines, int* lineCount, int8_t* flags, TSRANGE* ranges) {
    return removeLines(verdicts, capacity, dots, table, labelCount, lines, lineCount, flags, ranges);
}

int remove_tensen_yoko(const int32_t* verdicts, int capacity, const TSDOT* dots, LB32* table, int* labelCount,
                       YOKO_LINE* lines, int* lineCount, int8_t* flags, TSRANGE* ranges) {
    return removeLines(verdicts, capacity, dots, table, labelCount, lines, lineCount, flags, ranges);
}

// Searches outwards from each end in a band of rows around the end dot. Every row stops at its
// first ink, and the farthest of these hits becomes the new end, so an end never moves inwards.
void tensen_yoko_edge(const uint8_t* image, int width, int height, const TSDOT* dots, YOKO_LINE* lines,
                      int count, const TSRANGE* ranges) {
    const int rowBytes = (width + 7) / 8;
    for (int i = 0; i < count; ++i) {
        for (int end = 0; end < 2; ++end) {
            const TSDOT& d = dots[end == 0 ? ranges[i].first : ranges[i].last];
            // A dot at x 100..103 and y 50..53 gives h = 2 and reach = 8: rows 48..55 are
            // searched, 8 columns out from the current end.
            const int h = (d.y2 - d.y1 + 1) / 2, reach = 2 * (d.x2 - d.x1 + 1);
            const int y0 = std::max(0, d.y1 - h), y1 = std::min(height - 1, d.y2 + h);
            int& edge = end == 0 ? lines[i].x_left : lines[i].x_right;
            // The result is collected apart from edge, so that each row starts from the same
            // column; edge is a reference into the line and is written only after the last row.
            int best = edge;
            for (int y = y0; y <= y1; ++y) {
                if (end == 0) {
                    for (int x = edge - 1; x >= std::max(0, edge - reach); --x)
                        if (x < width && black(image, rowBytes, x, y)) {
                            best = std::min(best, x);
                            break;
                        }
                } else {
                    for (int x = edge + 1; x <= std::min(width - 1, edge + reach); ++x)
                        if (x >= 0 && black(image, rowBytes, x, y)) {
                            best = std::max(best, x);
                            break;
                        }
                }
            }
            edge = best;
        }
    }
}

// Rows are not clipped, so the dots must come from an image of this height and be in its scale.
void tensen_image_delete(const TSDOT* dots, const TSRANGE* ranges, int count, uint8_t* image, int rowBytes) {
    for (int i = 0; i < count; ++i)
        for (int k = ranges[i].first; k <= ranges[i].last; ++k)
            for (int y = dots[k].y1; y <= dots[k].y2; ++y)
                for (int x = dots[k].x1; x <= dots[k].x2 && x < rowBytes * 8; ++x)
                    image[size_t(y) * rowBytes + x / 8] &= uint8_t(~(0x80 >> (x % 8)));
}

// Vertical lines are taken first and their records deleted before horizontal ones are sought, so a
// dot serves one direction only. dots needs room for both sets, and trans_param must have run.
int extract_dotted_line(const uint8_t* image, int width, int height, int dpi, LB32* table, int* labelCount,
                        int capacity, TSDOT* dots, TATE_LINE* tate, YOKO_LINE* yoko, int* tateCount,
                        int* yokoCount, int8_t* tateFlags, int8_t* yokoFlags, int* tateDots, int* yokoDots,
                        TSRANGE* tateRanges, TSRANGE* yokoRanges) {
    // One extra element, because records count from 1; it also keeps the arrays non-empty when
    // there are no labels.
    const size_t n1 = size_t(std::max(*labelCount, 0)) + 1;
    GrArray<int32_t> chain(n1), s1(n1), s2(n1), verdicts(n1);
    GrArray<uint8_t> marks(n1);
    if (!chain.ok() || !s1.ok() || !s2.ok() || !verdicts.ok() || !marks.ok()) return kDottedMemory;
    int tm = 0, ym = 0;
    *tateCount = tensen_tate_var(table, *labelCount, chain.data(), s1.data(), s2.data(), marks.data(), tate,
                                 tateFlags, &tm, dots, tateRanges);
    *labelCount = deleteDotLabels(table, *labelCount, chain.data(), tm);
    // The vertical search has used marks, and the horizontal one works on a renumbered table, so
    // it must start from clear marks.
    std::fill(marks.data(), marks.data() + n1, uint8_t(0));
    // Horizontal dots follow the vertical ones, and yokoRanges count from this offset, not from
    // the start of dots.
    TSDOT* yDots = dots + tm;
    *yokoCount = tensen_yoko_var(table, *labelCount, chain.data(), s1.data(), s2.data(), marks.data(), yoko,
                                 yokoFlags, &ym, yDots, yokoRanges);
    *labelCount = deleteDotLabels(table, *labelCount, chain.data(), ym);

    if (tensen_tate_stability(capacity, dots, tm, table, labelCount, tate, tateCount, tateFlags, tateRanges))
        return kDottedMemory;
    int32_t* v = verdicts.data();
    // Taken after the stability step and before the verdict passes. Dots of rejected lines are
    // appended beyond n, so later neighbour checks do not take them for surrounding components.
    const int n = *labelCount;
    // Each pass removes its rejects at once, so the next check sees only the surviving lines and
    // their current count.
    auto tatePass = [&](auto check) {
        return verdictPass(v, capacity, dots, table, labelCount, tate, tateCount, tateFlags, tateRanges,
                           check);
    };
    auto yokoPass = [&](auto check) {
        return verdictPass(v, capacity, yDots, table, labelCount, yoko, yokoCount, yokoFlags, yokoRanges,
                           check);
    };
    // The neighbour checks read the components left after the dots were removed (n of them); a check that
    // cannot run leaves its verdicts cleared.
    if (tatePass([&] { verify_density_tate(dots, tateRanges, *tateCount, v); }) ||
        tatePass([&] { verify_neighbor_tate(table, n, dots, tm, tateRanges, *tateCount, v); }) ||
        tatePass([&] { verify_amiten_neighbor_tate(table, n, dots, tm, tateRanges, *tateCount, v); }) ||
        yokoPass([&] { verify_density_yoko(yDots, yokoRanges, *yokoCount, v); }) ||
        yokoPass([&] { verify_neighbor_yoko(table, n, yDots, ym, yokoRanges, *yokoCount, v); }) ||
        yokoPass([&] { verify_amiten_neighbor_yoko(table, n, yDots, ym, yokoRanges, *yokoCount, v); }))
        return kDottedMemory;

    *tateCount = removeTateOverlaps(tate, *tateCount, tateFlags, tateRanges, dpi);
    *yokoCount = removeYokoOverlaps(yoko, *yokoCount, yokoFlags, yokoRanges, dpi);
    // A negative count signals failure. The overlap step is not given the table, so dots of lines
    // dropped there do not become labels again.
    if (*tateCount < 0 || *yokoCount < 0) return kDottedMemory;

    // tensen_tate_edge works on another line record, so the lines are copied into it and only the
    // two ends it changes are copied back.
    if (*tateCount > 0) {
        GrArray<TENSEN_TATE> work(static_cast<size_t>(*tateCount));
        if (!work.ok()) return kDottedMemory;
        for (int i = 0; i < *tateCount; ++i) {
            const TATE_LINE& l = tate[i];
            work[size_t(i)] =
                TENSEN_TATE{l.xmin, l.xmax, 0, 0, l.order, l.state, l.y_top, l.y_bottom, 0, 0, 0};
        }
        // The assertion covers sizes only. The casts also rely on equal field order, x1, y1, x2,
        // y2 against left, top, right, bottom, so a change to either pair of structs must be made
        // in both.
        static_assert(sizeof(TSDOT) == sizeof(TENSEN_DOT) && sizeof(TSRANGE) == sizeof(TENSEN_RANGE));
        tensen_tate_edge(image, width, height, reinterpret_cast<const TENSEN_DOT*>(dots), work.data(),
                         *tateCount, reinterpret_cast<const TENSEN_RANGE*>(tateRanges));
        for (int i = 0; i < *tateCount; ++i)
            tate[i].y_top = work[size_t(i)].top, tate[i].y_bottom = work[size_t(i)].bottom;
    }
    tensen_yoko_edge(image, width, height, yDots, yoko, *yokoCount, yokoRanges);
    *tateDots = tm, *yokoDots = ym;
    return *labelCount > kMaxLabelsLeft ? kDottedLabels : 0;
}

void free_dotted_line(DOTTED_LINE* r) {
    if (!r) return;
    // A new array member of DOTTED_LINE has to be added here, or it leaks on every error path of
    // dotted_line.
    void* arrays[] = {r->image,     r->labels, r->tate,       r->yoko,      r->tateFlags,
                      r->yokoFlags, r->dots,   r->tateRanges, r->yokoRanges};
    for (void* p : arrays)
        if (p) GR_FREE(p);
    *r = DOTTED_LINE{};
}

// Everything is found on the labelled copy at D dpi, while the returned image is reduced from the
// original page; the last part brings both to one scale.
int dotted_line(const uint8_t* image, int width, int height, int dpi, int workingDpi, DOTTED_LINE* out) {
    *out = DOTTED_LINE{};
    if (!image || width <= 0 || height <= 0) return kDottedMemory;
    uint8_t* page = nullptr;
    int pw = 0, ph = 0, D = 0, F = 1;
    if (const int rc = S_Make600DPIImage(image, width, height, dpi, &pw, &ph, &page, &D, &F)) return rc;
    // Resetting the pointer lets fail run after the page has been released without freeing it
    // twice.
    auto releasePage = [&] {
        if (page) GR_FREE(page), page = nullptr;
    };
    void* work = GR_MALLOC(kLabelWorkBytes);
    out->labels = static_cast<LB32*>(GR_MALLOC(sizeof(LB32) * kLbTableRecords));
    // The single exit for errors from here on: it frees the temporaries and empties out, so the
    // caller holds nothing.
    auto fail = [&](int rc) {
        releasePage();
        if (work) GR_FREE(work);
        free_dotted_line(out);
        return rc;
    };
    if (!work || !out->labels) return fail(kDottedMemory);
    int32_t n = 0, err = 0;
    if (lbefs_xy2(page, nullptr, work, (pw + 7) / 8 * 8, 0, 0, pw - 1, ph - 1, &n, out->labels, &err) < 0 ||
        err != 0)
        return fail(err != 0 ? err : kDottedMemory);
    // Cleared for the same reason as page, since fail also frees work.
    GR_FREE(work), work = nullptr;
    for (int i = 1; i <= n; ++i)
        out->labels[i].value = 0;
    // With no labels the arrays still have one element, so a null pointer below means lack of
    // memory.
    const size_t n1 = size_t(n) + 1;
    out->tate = static_cast<TATE_LINE*>(GR_CALLOC(n1, sizeof(TATE_LINE)));
    out->yoko = static_cast<YOKO_LINE*>(GR_CALLOC(n1, sizeof(YOKO_LINE)));
    out->tateFlags = static_cast<int8_t*>(GR_CALLOC(n1, 1));
    out->yokoFlags = static_cast<int8_t*>(GR_CALLOC(n1, 1));
    out->tateRanges = static_cast<TSRANGE*>(GR_CALLOC(n1, sizeof(TSRANGE)));
    out->yokoRanges = static_cast<TSRANGE*>(GR_CALLOC(n1, sizeof(TSRANGE)));
    // Twice the label count, for the vertical dots and the horizontal ones behind them.
    out->dots = static_cast<TSDOT*>(GR_CALLOC(2 * n1, sizeof(TSDOT)));
    if (!out->tate || !out->yoko || !out->tateFlags || !out->yokoFlags || !out->tateRanges ||
        !out->yokoRanges || !out->dots)
        return fail(kDottedMemory);
    // Uses D, the resolution of the labelled page, since the thresholds are compared with its
    // pixels.
    trans_param(D);
    int32_t labels = n;
    if (const int rc =
            extract_dotted_line(page, pw, ph, D, out->labels, &labels, n, out->dots, out->tate, out->yoko,
                                &out->tateCount, &out->yokoCount, out->tateFlags, out->yokoFlags,
                                &out->tateDots, &out->yokoDots, out->tateRanges, out->yokoRanges))
        return fail(rc);
    {
        // noise receives the indices of the records to delete, at most one for each remaining
        // label.
        GrArray<int32_t> noise(static_cast<size_t>(labels) + 1);
        if (!noise.ok()) return fail(kDottedMemory);
        const int noisy = SEL_zatuon_label_set(out->labels, labels, noise.data());
        if (noisy > 0) labels = tensen_label_del(out->labels, labels, noise.data(), noisy);
    }
    // Released before the reduced image is allocated, so the two do not occupy memory together.
    releasePage();
    // For dpi 600 and workingDpi 200 this gives 3, and the next line doubles it to 6. A workingDpi
    // of 0, or one not below dpi, starts from 1.
    int factor = workingDpi > 0 && workingDpi < dpi ? dpi / workingDpi : 1;
    if (workingDpi > 100) factor *= 2;
    if (const int rc = S_MakeReduceImage(image, width, height, dpi, &out->width, &out->height, &out->image,
                                         &out->dpi, &factor))
        return fail(rc);
    // Label coordinates are already divided by F, so only the rest of the factor remains. For dpi
    // 1200 and workingDpi 75 the factor 16 is capped to 8, F is 2 and s is 4.
    const int s = std::max(1, factor / F);
    for (int i = 1; i <= labels; ++i) {
        LB32& l = out->labels[i];
        l.xs /= uint32_t(s), l.ys /= uint32_t(s), l.xe /= uint32_t(s), l.ye /= uint32_t(s);
    }
    out->labelCount = labels;
    for (int i = 0; i < out->tateCount; ++i) {
        TATE_LINE& l = out->tate[i];
        l.xmin /= s, l.xmax /= s, l.ymin /= s, l.ymax /= s, l.y_top /= s, l.y_bottom /= s, l.x_top /= s,
            l.x_bottom /= s;
    }
    for (int i = 0; i < out->yokoCount; ++i) {
        YOKO_LINE& l = out->yoko[i];
        l.xmin /= s, l.xmax /= s, l.ymin /= s, l.ymax /= s, l.x_right /= s, l.x_left /= s, l.y_right /= s,
            l.y_left /= s;
    }
    // Goes through the ranges, so dots outside the surviving lines keep the scale of the labelled
    // page. Dots should therefore be read through the ranges.
    auto scaleRanges = [&](TSDOT* dots, const TSRANGE* ranges, int count) {
        for (int i = 0; i < count; ++i)
            for (int k = ranges[i].first; k <= ranges[i].last; ++k) {
                scaleDown(dots[k].x1, s), scaleDown(dots[k].y1, s), scaleDown(dots[k].x2, s),
                    scaleDown(dots[k].y2, s);
            }
    };
    scaleRanges(out->dots, out->tateRanges, out->tateCount);
    scaleRanges(out->dots + out->tateDots, out->yokoRanges, out->yokoCount);
    return 0;
}

// On success the caller owns the table and, in mode 2, the label image. The given image is changed
// in place, and a late error may leave it with dots already whitened.
int make_lbtbl_del_tensen(uint8_t* image, int width, int height, LB32** tableOut, int* countOut, int mode,
                          int32_t** labelImage) {
    *tableOut = nullptr, *countOut = 0;
    if (labelImage) *labelImage = nullptr;
    if (!image || width <= 0 || height <= 0 || (mode == 2 && !labelImage)) return kDottedMemory;
    // Labels are addressed by whole row bytes: a width of 20 gives 24 columns in the label image.
    const int rowBytes = (width + 7) / 8, rowBits = rowBytes * 8;
    auto* table = static_cast<LB32*>(GR_MALLOC(sizeof(LB32) * kLbTableRecords));
    void* work = GR_MALLOC(kLabelWorkBytes);
    int32_t* labels = nullptr;
    auto fail = [&](int rc) {
        if (table) GR_FREE(table);
        if (work) GR_FREE(work);
        if (labels) GR_FREE(labels);
        return rc;
    };
    if (!table || !work) return fail(kDottedMemory);
    int32_t n = 0;
    if (mode == 2) {
        labels = static_cast<int32_t*>(GR_MALLOC(sizeof(int32_t) * size_t(height) * size_t(rowBits)));
        if (!labels || newlb_xy2(image, labels, work, rowBits, 0, 0, width - 1, height - 1, &n, table) < 0)
            return fail(kDottedMemory);
    } else {
        int32_t err = 0;
        if (lbefs_xy2(image, nullptr, work, rowBits, 0, 0, width - 1, height - 1, &n, table, &err) < 0 ||
            err != 0)
            return fail(err != 0 ? err : kDottedMemory);
    }
    GR_FREE(work), work = nullptr;
    const size_t n1 = size_t(n) + 1;
    GrArray<int32_t> chain(n1), s1(n1), s2(n1);
    GrArray<uint8_t> marks(n1);
    GrArray<TATE_LINE> tate(n1);
    GrArray<YOKO_LINE> yoko(n1);
    GrArray<int8_t> sides(n1);
    GrArray<TSDOT> dots(n1);
    GrArray<TSRANGE> ranges(n1);
    if (!chain.ok() || !s1.ok() || !s2.ok() || !marks.ok() || !tate.ok() || !yoko.ok() || !sides.ok() ||
        !dots.ok() || !ranges.ok())
        return fail(kDottedMemory);
    int m = 0;
    tensen_tate(table, n, chain.data(), s1.data(), s2.data(), marks.data(), tate.data(), 0, sides.data(), &m,
                dots.data(), ranges.data());
    if (m > 0) {
        // The image is whitened first, because chain refers to records that the label deletion
        // then removes.
        tensen_img_del(table, 0, chain.data(), m, image, rowBytes);
        n = tensen_label_del(table, n, chain.data(), m);
    }
    // Marks and dot count are reset so that the horizontal search does not inherit the vertical
    // one's state.
    std::fill(marks.data(), marks.data() + n1, uint8_t(0));
    m = 0;
    tensen_yoko(table, n, chain.data(), s1.data(), s2.data(), marks.data(), yoko.data(), 0, sides.data(), &m,
                dots.data(), ranges.data());
    if (m > 0) {
        tensen_img_del(table, 0, chain.data(), m, image, rowBytes);
        n = tensen_label_del(table, n, chain.data(), m);
    }
    if (n > kMaxLabelsLeft) return fail(kDottedLabels);
    // chain is free again at this point and serves as the list of noise records.
    const int noisy = SEL_zatuon_label_set(table, n, chain.data());
    if (noisy > 0) {
        tensen_img_del(table, 0, chain.data(), noisy, image, rowBytes);
        n = tensen_label_del(table, n, chain.data(), noisy);
    }
    *tableOut = table, *countOut = n;
    // The removal steps above do not receive the label image, so it still shows the components as
    // first labelled.
    if (labelImage) *labelImage = labels;
    return 0;
}

int fprint_dotted_line(const char* path, const TATE_LINE* tate, const YOKO_LINE* yoko, int tateCount,
                       int yokoCount) {
    if (!path) return kDottedMemory;
    FILE* f = std::fopen(path, "w");
    if (!f) return kDottedMemory;
    for (int i = 0; i < tateCount; ++i)
        std::fprintf(f, "t (%d, %d)-(%d, %d) \n", tate[i].xmin, tate[i].y_top, tate[i].xmax,
                     tate[i].y_bottom);
    for (int i = 0; i < yokoCount; ++i)
        std::fprintf(f, "t (%d, %d)-(%d, %d) \n", yoko[i].x_left, yoko[i].ymin, yoko[i].x_right,
                     yoko[i].ymax);
    // Buffered output may reach the disk only on closing, so a write error can first appear here.
    const bool ok = std::fclose(f) == 0;
    return ok ? 0 : kDottedMemory;
}

} // extern "C"
