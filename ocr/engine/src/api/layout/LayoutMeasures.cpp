/*
 * Derives the measurements layout analysis builds on: reduced page bitmaps, a character size, a
 * text verdict for a block, and the nesting of bases with the elements each holds.
 * discriminate_textblock projects a block onto both axes and lets pixel_ratio judge how regular
 * the runs are, using a smoothed threshold and a histogram of run lengths. MakeContainSmallRemoved
 * compacts the bases and builds lists that index the compacted array, so DivideBase_set and
 * DivideBase_set2 need that same array and order. The element helpers copyElement and moveElements
 * keep ownership in one place for their callers.
 */
#include "api/layout/LayoutMeasures.h"

#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "lineexe/SizeHisto.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Returned by the functions with a uint32_t status; those returning int use 1 for the same
// failure.
constexpr uint32_t kNoMemory = 0x10001u;

bool inside(int xs, int ys, int xe, int ye, const LB& box) {
    return xs >= box.xs && ys >= box.ys && xe <= box.xe && ye <= box.ye;
}

// Bases are in reduced pixels and elements in full ones, so the base is scaled up: with s = 4, a
// base from 10 to 50 accepts elements from 40 to 200.
bool insideScaled(const Element& e, const LB& b, int s) {
    return int(e.xs) >= int(b.xs) * s && int(e.ys) >= int(b.ys) * s && int(e.xe) <= int(b.xe) * s &&
           int(e.ye) <= int(b.ye) * s;
}

// The element lies in base j and in none of the bases directly inside it.
bool belongsTo(const Element& e, const LB* bases, const BaseContain* contain, int j, int s) {
    if (!insideScaled(e, bases[j], s)) return false;
    if (!contain) return true;
    for (int32_t k = 0; k < contain[j].count; ++k)
        if (insideScaled(e, bases[contain[j].indices[k]], s)) return false;
    return true;
}

// Crops the image to the rows of its area and shrinks it by factor. Columns are not cropped: the
// full row is kept, padding bits included, and the reported width is a multiple of 8. On success
// the caller owns the new bitmap.
int reduceTo(const VUMOOCR_IMAGE* image, int factor, int* width, int* height, uint8_t** bits, int* resolution,
             int* outFactor) {
    const int rowBytes = image->rowBytes;
    const int top = image->area.top;
    const int rows = image->area.bottom - top + 1;
    if (factor == 1) {
        const size_t bytes = size_t(rowBytes) * size_t(rows > 0 ? rows : 0);
        auto* out = static_cast<uint8_t*>(GR_MALLOC(bytes > 0 ? bytes : 1));
        if (!out) return 1;
        if (bytes) std::memcpy(out, image->bits + size_t(top) * rowBytes, bytes);
        *width = rowBytes * 8;
        *height = rows;
        *bits = out;
        *resolution = image->resolution;
        *outFactor = 1;
        return 0;
    }
    const int srcWidth = rowBytes * 8;
    // Sizes round up so that a partial last cell is kept. A row of 25 bytes is 200 pixels; factor
    // 4 gives 50, stored in 7 bytes and reported as width 56.
    const int w = (srcWidth + factor - 1) / factor;
    const int outRow = (w + 7) / 8;
    const int h = (rows + factor - 1) / factor;
    auto* out = static_cast<uint8_t*>(GR_CALLOC(size_t(outRow) * size_t(h > 0 ? h : 1), 1));
    if (!out) return 1;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* row = image->bits + size_t(top + y) * rowBytes;
        bool blank = true;
        for (int b = 0; b < rowBytes && blank; ++b)
            blank = row[b] == 0;
        // The output starts zeroed, so a blank row has nothing to add and its pixel loop can be
        // skipped.
        if (blank) continue;
        uint8_t* dst = out + size_t(y / factor) * outRow;
        // One black source pixel is enough to blacken its output cell, which keeps thin strokes
        // from vanishing in the reduction.
        for (int x = 0; x < srcWidth; ++x)
            if ((row[x >> 3] >> (7 - (x & 7))) & 1) {
                const int ox = x / factor;
                dst[ox >> 3] |= uint8_t(0x80 >> (ox & 7));
            }
    }
    *width = outRow * 8;
    *height = h;
    *bits = out;
    *resolution = image->resolution >> (factor == 2 ? 1 : factor == 4 ? 2 : 3);
    *outFactor = factor;
    return 0;
}

} // namespace

namespace glyphread::layout {

// Gives a detached copy: content and box come from the source, while identity and relations do
// not. Sharing the child, contact or owner sets would leave two elements holding the same lists.
Element* copyElement(const Element& source) {
    Element* copy = CreateElement(source.kind, source.state, source.dir);
    if (!copy) return nullptr;
    // The byte copy below overwrites the id that CreateElement assigned, so it is saved and put
    // back.
    const uint32_t id = copy->id;
    std::memcpy(static_cast<void*>(copy), &source, sizeof(Element));
    copy->id = id;
    copy->parent = nullptr;
    InitElemset(&copy->child);
    InitElemset(&copy->contact);
    InitElemset(&copy->owner);
    copy->link_h = copy->link_v = copy->link_back = nullptr;
    std::memset(static_cast<void*>(copy->near_gyou_v), 0, sizeof copy->near_gyou_v);
    std::memset(static_cast<void*>(copy->near_gyou_h), 0, sizeof copy->near_gyou_h);
    return copy;
}

// Hands the elements over to the other set without copying them. Afterwards each pointer is held
// by one of the two sets, so the caller can delete both without freeing an element twice.
int moveElements(Elemset& from, Elemset& to) {
    if (MergeElemset(&from, &to) == 0) {
        // The elements now belong to the target, so the source is only zeroed; deleting it would
        // free them.
        ZeroElemset(&from);
        return 0;
    }
    // A failed merge may have moved some elements. Those found in the target are dropped from the
    // source and the rest close up, keeping their order.
    uint16_t kept = 0;
    for (uint16_t i = 0; i < from.count; ++i) {
        bool moved = false;
        for (uint16_t k = 0; k < to.count && !moved; ++k)
            moved = to.items[k] == from.items[i];
        if (!moved) from.items[kept++] = from.items[i];
    }
    from.count = kept;
    return 1;
}

} // namespace glyphread::layout

extern "C" {

// Builds the threshold for get_interval: half the mean of 20 neighbouring values, so a constant
// profile of 40 gives 20. Profiles of 20 entries or fewer get zeros.
void pixel_average(const uint16_t* profile, uint16_t* output, int length) {
    if (length <= 20) {
        for (int i = 0; i < length; ++i)
            output[i] = 0;
        return;
    }
    // The window runs from i - 10 to i + 9, and the loop bounds keep it inside the profile.
    for (int i = 10; i <= length - 11; ++i) {
        uint32_t sum = 0;
        for (int k = i - 10; k <= i + 9; ++k)
            sum += profile[k];
        output[i] = uint16_t(sum / 20);
    }
    // The ends lack a full window and repeat the nearest computed value. This must precede the
    // halving, or those entries would be halved twice.
    for (int i = 0; i < 10; ++i)
        output[i] = output[10];
    for (int i = length - 10; i < length; ++i)
        output[i] = output[length - 11];
    for (int i = 0; i < length; ++i)
        output[i] = uint16_t(output[i] / 2);
}

// Counts runs above the threshold by length. A run starts strictly above and ends strictly below,
// so equal values continue it. Profile 0, 5, 5, 0, 5 with threshold 2 gives runs of 2 and 1, a
// total of 3 and a return of 2.
int get_interval(const uint16_t* profile, const uint16_t* threshold, uint16_t* histogram, int length,
                 int* total) {
    int runs = 0;
    int start = -1;
    *total = 0;
    for (int i = 0; i < length; ++i) {
        if (start < 0) {
            if (profile[i] > threshold[i]) start = i;
        } else if (profile[i] < threshold[i]) {
            ++histogram[i - start];
            *total += i - start;
            ++runs;
            start = -1;
        }
    }
    // A run still open at the end is closed there. It can span the whole profile, so the histogram
    // needs length + 1 entries.
    if (start >= 0) {
        ++histogram[length - start];
        *total += length - start;
        ++runs;
    }
    return runs;
}

// Sums the counts within two lengths of the most frequent one. The index runs up to and including
// length, and a tie goes to the longer run: counts of 6 at lengths 4 and 9 pick 9.
int get_freq_near_max_freq(const uint16_t* histogram, int length) {
    int mode = 0;
    for (int i = 0; i <= length; ++i)
        if (histogram[i] >= histogram[mode]) mode = i;
    int sum = 0;
    for (int i = mode - 2; i <= mode + 2; ++i)
        if (i >= 0 && i <= length) sum += histogram[i];
    return sum;
}

// Returns the pixels covered by runs near the most frequent length, each count weighted by its
// length. For 0, 3, 1, 0, 3, 2 the tie between 1 and 4 goes to 4, whose neighbourhood sums to 5
// against 4; lengths 2 to 5 then give 2 + 0 + 12 + 10 = 24.
int total_interval(const uint16_t* histogram, int count) {
    if (count <= 0) return 0;
    int mode = 0;
    for (int i = 1; i < count; ++i) {
        if (histogram[i] > histogram[mode]) {
            mode = i;
        } else if (histogram[i] == histogram[mode]) {
            // A tie goes to the entry with the heavier neighbourhood, widened until they differ.
            for (int r = 1; r < count; ++r) {
                long a = 0, b = 0;
                for (int k = -r; k <= r; ++k) {
                    if (mode + k >= 0 && mode + k < count) a += histogram[mode + k];
                    if (i + k >= 0 && i + k < count) b += histogram[i + k];
                }
                if (a != b) {
                    if (b > a) mode = i;
                    break;
                }
            }
        }
    }
    // An all-zero histogram has no meaningful mode.
    if (histogram[mode] == 0) return 0;
    int sum = 0;
    for (int l = mode - 2; l <= mode + 1; ++l)
        if (l >= 0 && l < count) sum += l * histogram[l];
    return sum;
}

// Tells how uniform the runs of a profile are: the share whose length lies near the most frequent
// one. Six such runs out of ten give 0.6. Profiles under 20 entries report 0 with success, and the
// return value signals only memory failure.
int pixel_ratio(const uint16_t* profile, int length, double* ratio) {
    *ratio = 0;
    if (length < 20) return 0;
    auto* threshold = static_cast<uint16_t*>(GR_CALLOC(size_t(length), sizeof(uint16_t)));
    auto* histogram = static_cast<uint16_t*>(GR_CALLOC(size_t(length) + 1, sizeof(uint16_t)));
    if (!threshold || !histogram) {
        GR_FREE(threshold);
        GR_FREE(histogram);
        return 1;
    }
    pixel_average(profile, threshold, length);
    int total = 0;
    const int runs = get_interval(profile, threshold, histogram, length, &total);
    const int near = get_freq_near_max_freq(histogram, length);
    if (total != 0 && runs != 0) *ratio = double(near) / double(runs);
    GR_FREE(threshold);
    GR_FREE(histogram);
    return 0;
}

// Decides whether a block looks like text, with inclusive coordinates. An empty box or one at
// least 60 percent black gets verdict 0 at once; a 100 by 50 box reaches that at 3000 black
// pixels.
int discriminate_textblock(const uint8_t* page, int width, int height, int left, int top, int right,
                           int bottom, int* verdict) {
    *verdict = 0;
    if (right < left || bottom < top) return 0;
    const int rowBytes = (width + 7) / 8;
    const int w = right - left + 1;
    const int h = bottom - top + 1;
    const int64_t black = PixelCountAll(page, width, height, rowBytes, left, top, right, bottom);
    if (double(black) >= 0.6 * double(w) * double(h)) return 0;
    const int offset = left % 8;
    // The histogram starts left % 8 entries into the aligned buffer, at most 7, and the 16 spare
    // entries cover that shift. Later reads must use the same offset, while the free takes the
    // unshifted pointer.
    auto* columns = static_cast<uint16_t*>(GR_ALIGNED_CALLOC(size_t(w) + 16, sizeof(uint16_t), 16));
    auto* rows = static_cast<uint16_t*>(GR_CALLOC(size_t(h), sizeof(uint16_t)));
    if (!columns || !rows) {
        GR_ALIGNED_FREE(columns);
        GR_FREE(rows);
        return 1;
    }
    int rc = PixelHistXY(page, width, height, rowBytes, left, top, right, bottom, columns + offset, rows);
    double ratio = 0;
    if (rc == 0) rc = pixel_ratio(columns + offset, w, &ratio);
    if (rc == 0) {
        // Regular columns settle it alone. Rows are consulted only when the column ratio is above
        // 0 but not above 0.4; a ratio of 0 leaves the verdict at 0.
        if (ratio > 0.4) {
            *verdict = 1;
        } else if (ratio > 0) {
            rc = pixel_ratio(rows, h, &ratio);
            if (rc == 0) *verdict = ratio > 0.4 ? 1 : 0;
        }
    }
    GR_ALIGNED_FREE(columns);
    GR_FREE(rows);
    return rc;
}

// Estimates the character size from a histogram of the element boxes. The size stays at 55 when
// there are no elements or a step fails, and becomes 0 when size_histo succeeds without giving a
// histogram.
uint32_t CalcCharSize(const Elemset* elements, int* size) {
    *size = 55;
    if (!elements || elements->count == 0) return 0;
    auto* rects = static_cast<LB*>(GR_CALLOC(elements->count, sizeof(LB)));
    if (!rects) return kNoMemory;
    for (uint16_t i = 0; i < elements->count; ++i) {
        const Element* e = elements->items[i];
        rects[i] = LB{uint16_t(i + 1), e->xs, e->ys, e->xe, e->ye, 0, 0};
    }
    uint16_t* histogram = nullptr;
    int largest = 0, peak = 0;
    if (size_histo(rects, elements->count, &histogram, &largest, &peak, 1) != 0) {
        GR_FREE(rects);
        return kNoMemory;
    }
    int lower = 0, upper = 0, error = 0;
    const int estimate = histogram ? most_freq3(histogram, largest, peak, &lower, &upper, &error) : 0;
    GR_FREE(histogram);
    GR_FREE(rects);
    if (error) return kNoMemory;
    *size = estimate;
    return 0;
}

// The count must be the number of lists allocated; lists without children hold a null pointer from
// the zeroed allocation.
void FreeBaseContain(BaseContain* contain, int32_t count) {
    if (!contain) return;
    for (int32_t i = 0; i < count; ++i)
        GR_FREE(contain[i].indices);
    GR_FREE(contain);
}

// Drops bases narrower or lower than two characters, then lists for each remaining base the ones
// directly inside it. The array is compacted in place and count is updated. The lists belong to
// the caller and are released with FreeBaseContain.
uint32_t MakeContainSmallRemoved(LB* bases, uint16_t* count, int charSize, BaseContain** contain,
                                 int32_t* containCount) {
    *contain = nullptr;
    *containCount = 0;
    int kept = 0;
    for (int i = 0; i < *count; ++i) {
        // Set before compaction, so a kept base still knows its original position. With a
        // character size of 20, both extents must be at least 40.
        bases[i].number = uint16_t(i);
        if (bases[i].xe - bases[i].xs >= 2 * charSize && bases[i].ye - bases[i].ys >= 2 * charSize)
            bases[kept++] = bases[i];
    }
    *count = uint16_t(kept);
    if (kept == 0) return 0;
    auto* lists = static_cast<BaseContain*>(GR_CALLOC(size_t(kept), sizeof(BaseContain)));
    if (!lists) return kNoMemory;
    std::vector<int32_t> all;
    for (int i = 0; i < kept; ++i) {
        all.clear();
        for (int k = 0; k < kept; ++k)
            if (k != i && inside(bases[k].xs, bases[k].ys, bases[k].xe, bases[k].ye, bases[i]))
                all.push_back(k);
        if (all.empty()) continue;
        lists[i].indices = static_cast<int32_t*>(GR_MALLOC(all.size() * sizeof(int32_t)));
        if (!lists[i].indices) {
            FreeBaseContain(lists, kept);
            return kNoMemory;
        }
        std::memcpy(lists[i].indices, all.data(), all.size() * sizeof(int32_t));
        lists[i].count = int32_t(all.size());
    }
    // Only direct children stay: an index listed by one of the listed bases goes.
    std::vector<char> drop;
    // Lists pruned earlier in this loop still work. If A holds B and B holds C, a base around them
    // starts with all three; A removes B and B removes C, even though A no longer lists C itself.
    for (int i = 0; i < kept; ++i) {
        BaseContain& l = lists[i];
        drop.assign(size_t(l.count), 0);
        for (int32_t a = 0; a < l.count; ++a) {
            const BaseContain& child = lists[l.indices[a]];
            for (int32_t b = 0; b < l.count; ++b)
                for (int32_t c = 0; c < child.count && !drop[size_t(b)]; ++c)
                    if (child.indices[c] == l.indices[b]) drop[size_t(b)] = 1;
        }
        int32_t n = 0;
        for (int32_t a = 0; a < l.count; ++a)
            if (!drop[size_t(a)]) l.indices[n++] = l.indices[a];
        l.count = n;
    }
    *contain = lists;
    *containCount = kept;
    return 0;
}

// Joins overlapping bases whose edges line up, then copies elements into one set per base. It
// changes the bases: value becomes a merge mark and the surviving boxes grow.
uint32_t DivideBase_set2(const Elemset* elements, const BaseContain* contain, LB* bases, uint16_t count,
                         int scale, int32_t* setCount, Elemset** sets) {
    *setCount = 0;
    *sets = nullptr;
    for (int i = 0; i < count; ++i)
        bases[i].value = 0;
    for (int i = 0; i < count; ++i) {
        if (int32_t(bases[i].value) == -1) continue;
        for (int k = i + 1; k < count; ++k) {
            if (int32_t(bases[k].value) == -1) continue;
            LB& a = bases[i];
            const LB& b = bases[k];
            // Boxes that share just an edge count as overlapping.
            if (a.xs > b.xe || b.xs > a.xe || a.ys > b.ye || b.ys > a.ye) continue;
            // Either both vertical sides or both horizontal ends must agree within 4 pixels, as
            // with two stacked boxes from x = 100 to 300 and 103 to 298.
            const bool sides = std::abs(int(a.xs) - int(b.xs)) <= 4 && std::abs(int(a.xe) - int(b.xe)) <= 4;
            const bool ends = std::abs(int(a.ys) - int(b.ys)) <= 4 && std::abs(int(a.ye) - int(b.ye)) <= 4;
            if (!sides && !ends) continue;
            a.xs = std::min(a.xs, b.xs);
            a.ys = std::min(a.ys, b.ys);
            a.xe = std::max(a.xe, b.xe);
            a.ye = std::max(a.ye, b.ye);
            // The absorbed base stays in the array, marked, so the indices in contain remain
            // correct. The grown box is the one compared with the bases that follow.
            bases[k].value = uint32_t(-1);
        }
    }
    if (count == 0) return 0;
    auto* out = static_cast<Elemset*>(GR_CALLOC(count, sizeof(Elemset)));
    if (!out) return kNoMemory;
    const uint16_t n = elements ? elements->count : 0;
    for (int j = 0; j < count; ++j) {
        // An absorbed base keeps an empty set, so set j still matches base j.
        if (int32_t(bases[j].value) == -1) continue;
        for (uint16_t e = 0; e < n; ++e) {
            const Element* src = elements->items[e];
            if (!belongsTo(*src, bases, contain, j, scale)) continue;
            Element* copy = glyphread::layout::copyElement(*src);
            if (!copy || AddElemset(&out[j], copy) != 0) {
                if (copy) DelElement(copy);
                DelElemsetList(out, count);
                GR_FREE(out);
                return kNoMemory;
            }
        }
    }
    *setCount = count;
    *sets = out;
    return 0;
}

// Gives each base a flat array of its elements instead of a set, and leaves the bases unchanged.
// Bases without elements are skipped, so a position in the result is not a base index. The caller
// owns the list and each array in it.
uint32_t DivideBase_set(const Elemset* elements, const BaseContain* contain, const LB* bases, uint16_t count,
                        int scale, int32_t* outCount, BaseElements** out) {
    *outCount = 0;
    *out = nullptr;
    const uint16_t n = elements ? elements->count : 0;
    std::vector<BaseElements> found;
    std::vector<Element> members;
    for (int j = 0; j < count; ++j) {
        members.clear();
        for (uint16_t e = 0; e < n; ++e)
            if (belongsTo(*elements->items[e], bases, contain, j, scale))
                members.push_back(*elements->items[e]);
        if (members.empty()) continue;
        auto* copy = static_cast<Element*>(GR_MALLOC(members.size() * sizeof(Element)));
        if (!copy) {
            for (auto& f : found)
                GR_FREE(f.elements);
            return kNoMemory;
        }
        // This is a plain byte copy, unlike copyElement: pointers inside the elements still refer
        // to the originals' relations, so these must not be deleted as independent elements.
        std::memcpy(static_cast<void*>(copy), members.data(), members.size() * sizeof(Element));
        found.push_back(BaseElements{uint16_t(members.size()), copy});
    }
    if (found.empty()) return 0;
    auto* list = static_cast<BaseElements*>(GR_MALLOC(found.size() * sizeof(BaseElements)));
    // Until the list exists the arrays are reachable only through found, so they are freed here.
    if (!list) {
        for (auto& f : found)
            GR_FREE(f.elements);
        return kNoMemory;
    }
    std::memcpy(list, found.data(), found.size() * sizeof(BaseElements));
    *outCount = int32_t(found.size());
    *out = list;
    return 0;
}

// Scales a one-bit image by picking the nearest earlier source pixel for each target pixel.
// Differing depths return 14 before anything is written.
int norm2_fast_org(const uint8_t* source, int sourceWidth, int sourceHeight, int depth, uint8_t* destination,
                   int destinationWidth, double scale, int destinationHeight, int destinationDepth) {
    if (depth != destinationDepth) return 14;
    // The source step is held in 1/1024 pixels: scale 0.5 gives 2048, two source pixels per target
    // pixel. A scale of 0 is taken as 1.
    const double inv = scale == 0 ? 1024.0 : (1.0 / scale) * 1024.0;
    int64_t step = int64_t(inv);
    // Truncation is corrected only close to the next integer: scale 1.1 gives 930.9 and becomes
    // 931. This also absorbs tiny floating-point shortfalls.
    if (inv - double(step) > 0.9) ++step;
    // Rows are padded to 4 bytes in both bitmaps, so 100 pixels take 16 bytes.
    const size_t dstRow = size_t((destinationWidth + 31) / 32) * 4;
    const size_t srcRow = size_t((sourceWidth + 31) / 32) * 4;
    std::memset(destination, 0, dstRow * size_t(destinationHeight));
    if (sourceWidth <= 0 || sourceHeight <= 0) return 0;
    std::vector<int32_t> column(size_t(destinationWidth > 0 ? destinationWidth : 0));
    int64_t acc = 0;
    // Source columns are worked out once and reused for each row. Clamping repeats the last column
    // when the target reaches past the source.
    for (int x = 0; x < destinationWidth; ++x, acc += step)
        column[size_t(x)] = int32_t(std::min<int64_t>(acc / 1024, sourceWidth - 1));
    acc = 0;
    for (int y = 0; y < destinationHeight; ++y, acc += step) {
        const int64_t sy = std::min<int64_t>(acc / 1024, sourceHeight - 1);
        const uint8_t* row = source + size_t(sy) * srcRow;
        uint8_t* dst = destination + size_t(y) * dstRow;
        for (int x = 0; x < destinationWidth; ++x) {
            const int sx = column[size_t(x)];
            if ((row[sx >> 3] >> (7 - (sx & 7))) & 1) dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
    }
    return 0;
}

int norm2_fast(const uint8_t* source, int sourceWidth, int sourceHeight, int depth, uint8_t* destination,
               int destinationWidth, double scale, int destinationHeight, int destinationDepth) {
    return norm2_fast_org(source, sourceWidth, sourceHeight, depth, destination, destinationWidth, scale,
                          destinationHeight, destinationDepth);
}

// Picks the factor so that resolutions up to 800 end at 100 or below: 300 is divided by 4 and
// gives 75. A factor of 1 still returns a new bitmap, so the caller frees the result in either
// case.
int Make100DPIImage(const VUMOOCR_IMAGE* image, int* width, int* height, uint8_t** bits, int* resolution,
                    int* factor) {
    const int r = image->resolution;
    const int f = r <= 100 ? 1 : r <= 200 ? 2 : r <= 400 ? 4 : 8;
    return reduceTo(image, f, width, height, bits, resolution, factor);
}

// Same scheme with a limit of 200: 300 is halved to 150, and 600 is divided by 4 to 150. The
// largest factor is 4, so sources above 800 stay above 200.
int Make200DPIImage(const VUMOOCR_IMAGE* image, int* width, int* height, uint8_t** bits, int* resolution,
                    int* factor) {
    const int r = image->resolution;
    const int f = r <= 200 ? 1 : r <= 400 ? 2 : 4;
    return reduceTo(image, f, width, height, bits, resolution, factor);
}

} // extern "C"
