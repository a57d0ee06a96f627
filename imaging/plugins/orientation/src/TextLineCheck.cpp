// Components of the working page and the checks made on text lines: labelling, noise removal,
// verification of line boxes, the multi-line tests and rule lines beside a line.
#include "TextLine.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace zarn {

// ---- Labelling of 8-bit pages ----

namespace CLbl {

// Ink is 0 and paper is 255. Whitening the outermost rows and columns in place keeps components
// off the page edge, so LabelingScan8 can look at the neighbours of an ink pixel, and GapTest one
// pixel past a component's box, without a bounds check.
void RemoveEdgePixels(int width, int height, uint8_t* image) {
    if (width <= 0 || height <= 0) return;
    std::memset(image, 255, size_t(width));
    std::memset(image + size_t(height - 1) * size_t(width), 255, size_t(width));
    for (int y = 0; y < height; ++y) {
        image[size_t(y) * size_t(width)] = 255;
        image[size_t(y) * size_t(width) + size_t(width - 1)] = 255;
    }
}

// Labels 8-connected ink in two passes: provisional labels with a table of equivalences, then
// final numbers 1 to n. Paper pixels are not written, so labels must be zeroed beforehand, and
// counts needs n + 1 entries. A return of 0 covers a blank page, a page under 3 pixels wide or
// high, and a failed allocation alike.
int LabelingScan8(int width, int height, uint8_t* image, int32_t* labels, int32_t* counts) {
    RemoveEdgePixels(width, height, image);
    if (width < 3 || height < 3) return 0;
    int32_t* table = new (std::nothrow) int32_t[size_t(width) * size_t(height)];
    if (table == nullptr) return 0;
    // table[x] <= x holds for every provisional label, so the walk strictly descends and stops at
    // an entry that points to itself.
    auto root = [&](int32_t x) {
        while (table[x] < x)
            x = table[x];
        return x;
    };
    // The smaller root wins, which keeps table[x] <= x true. Both chains are then pointed straight
    // at it, so later walks over them are short.
    auto merge = [&](int32_t a, int32_t b) {
        const int32_t r = std::min(root(a), root(b));
        for (int32_t x : {a, b}) {
            while (table[x] < x) {
                const int32_t next = table[x];
                table[x] = r;
                x = next;
            }
            table[x] = r;
        }
        return r;
    };
    int32_t next = 0;
    const size_t W = size_t(width);
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x) {
            const size_t i = size_t(y) * W + size_t(x);
            if (image[i] != 0) continue;
            const size_t ul = i - W - 1, up = i - W, ur = i - W + 1, lt = i - 1;
            int32_t v;
            // The pixel above touches the other three neighbours already scanned, so whichever of
            // them are ink already belong to its component and no merge is needed.
            if (image[up] == 0) {
                v = table[labels[up]];
            } else if (image[ur] != 0) {
                // With no ink above or to the upper right, the upper left and left pixels are the
                // remaining choices. They touch each other, so one of them is enough; with
                // neither, a new provisional label starts.
                if (image[ul] == 0)
                    v = table[labels[ul]];
                else if (image[lt] == 0)
                    v = table[labels[lt]];
                else {
                    v = ++next;
                    table[v] = v;
                }
            } else if (image[ul] == 0) {
                // The upper right pixel is separated from the left side by the paper above, so two
                // labels can meet here. The arms of a V get different labels on the way down and
                // are joined at its bottom pixel.
                v = merge(labels[ur], labels[ul]);
            } else if (image[lt] == 0) {
                v = merge(labels[ur], labels[lt]);
            } else {
                v = table[labels[ur]];
            }
            labels[i] = v;
        }
    // Every provisional label is resolved to its root before any is renumbered: a root's final number
    // is smaller than its provisional one, and a chain read through a renumbered root would end in
    // another component.
    for (int32_t k = 1; k <= next; ++k)
        table[k] = root(k);
    // Roots take the next number in ascending order, and any other label copies the number of its
    // root, which is smaller and so already renumbered. A resolved table 1, 1, 3, 3, 1 becomes 1,
    // 1, 2, 2, 1 with n = 2.
    int32_t n = 0;
    for (int32_t k = 1; k <= next; ++k)
        table[k] = table[k] == k ? ++n : table[table[k]];
    for (int32_t k = 1; k <= n; ++k)
        counts[k] = 0;
    for (size_t i = 0; i < W * size_t(height); ++i)
        if (labels[i] != 0) {
            labels[i] = table[labels[i]];
            ++counts[labels[i]];
        }
    delete[] table;
    return n;
}

// Boxes are inclusive on all four sides and indexed by label, so the array needs n + 1 entries and
// entry 0 is left alone. The starting values are inverted so that the first pixel of a component
// replaces them.
void GetBound(int width, int height, const int32_t* labels, int n, rect* boxes) {
    for (int k = 1; k <= n; ++k)
        boxes[k] = {width, height, 0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int32_t k = labels[size_t(y) * size_t(width) + size_t(x)];
            if (k <= 0) continue;
            rect& b = boxes[k];
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            // Rows are visited in ascending order, so the latest row seen is the lowest and no max
            // is needed.
            b.bottom = y;
        }
}

} // namespace CLbl

// Upper bound on 8-connected components: two ink pixels in the same 2 x 2 block always touch, so a
// block holds at most one component. A 10 x 6 page gives 6 * 4 = 24. The per-label arrays need one
// entry more because label 0 means paper.
int MaxLabels(int W, int H) {
    return (W / 2 + 1) * (H / 2 + 1);
}

// Resets the per-label arrays and fills them again from the page. The caller must have sized them
// for MaxLabels + 1 entries, and binary loses its edge pixels.
bool labeling_and_get_bound(uint8_t* binary, CC_IMG* img) {
    const size_t pixels = size_t(img->width) * size_t(img->height);
    const size_t entries = size_t(MaxLabels(img->width, img->height)) + 1;
    std::fill(img->labelImage, img->labelImage + pixels, 0);
    std::fill(img->areas, img->areas + entries, 0);
    std::fill(img->boxes, img->boxes + entries, rect{});
    std::fill(img->marks, img->marks + entries, 0);
    img->labelCount = CLbl::LabelingScan8(img->width, img->height, binary, img->labelImage, img->areas);
    CLbl::GetBound(img->width, img->height, img->labelImage, img->labelCount, img->boxes);
    // Zero labels is a success if no ink is left after the edge was whitened. Ink without labels
    // means that the labelling could not allocate its table.
    return img->labelCount > 0 || std::find(binary, binary + pixels, 0) == binary + pixels;
}

// Turns the label-indexed arrays into a zero-based list, label k at index k - 1. The noise flag
// copies the marks as they stand now, so any noise pass has to run first. The caller owns the
// array and frees it with delete[]; null means no memory, with a count of 0.
CC* BuildComponents(const CC_IMG& img, int* count) {
    *count = 0;
    // At least one element is allocated, so a page without components still yields a non-null
    // array and null keeps its single meaning.
    CC* cc = new (std::nothrow) CC[size_t(std::max(img.labelCount, 1))]();
    if (cc == nullptr) return nullptr;
    for (int k = 1; k <= img.labelCount; ++k) {
        CC& c = cc[k - 1];
        const rect& b = img.boxes[k];
        c.label = k;
        c.left = b.left;
        c.top = b.top;
        c.right = b.right;
        c.bottom = b.bottom;
        c.width = b.right - b.left + 1;
        c.height = b.bottom - b.top + 1;
        c.noise = img.marks[k] != 0 ? 1 : 0;
    }
    *count = img.labelCount;
    return cc;
}

// ---- Noise components ----

namespace {

// More than half of the gaps inside the component, along its rows (or columns), are short.
bool GapTest(const CC_IMG& img, int L, const rect& b, bool alongRows, int32_t* G, int entries) {
    std::fill(G, G + entries, 0);
    int k = 0;
    auto lab = [&](int x, int y) { return img.labelImage[size_t(y) * size_t(img.width) + size_t(x)] == L; };
    const int outerLo = alongRows ? b.top : b.left, outerHi = alongRows ? b.bottom : b.right;
    const int innerLo = alongRows ? b.left : b.top, innerHi = alongRows ? b.right : b.bottom;
    for (int o = outerLo; o <= outerHi; ++o) {
        int start = innerLo;
        for (int i = innerLo; i < innerHi; ++i) {
            auto at = [&](int p) { return alongRows ? lab(p, o) : lab(o, p); };
            // start is the first paper pixel after ink. With ink at 3 and 6 and paper at 4 and 5,
            // start becomes 4 and the gap is recorded at i = 4 as G[6 - 4], its length of 2.
            if (at(i) && !at(i + 1)) start = i + 1;
            // At the last i this looks one pixel past the box. That pixel exists because the page
            // edge carries no labels, and it is not part of the component, so paper at the end of
            // a row is not counted as a gap.
            if (!at(i + 1) && at(i + 2)) {
                ++G[i + 2 - start];
                ++k;
            }
        }
    }
    const int size = innerHi - innerLo + 1;
    // Short means less than half the inner size. For a size of 21, q is 10 and lengths up to 9
    // count; 5 short gaps out of 9 pass since 10 > 9. A component without gaps fails, as 0 > 0 is
    // false.
    const int q = std::max(1, size / 2);
    int e = 0;
    if (size > 1)
        for (int i = 0; i < q; ++i)
            e += G[i];
    return 2 * e > k;
}

} // namespace

// With s of 0 every component is classified afresh; otherwise earlier marks are kept and unmarked
// components narrower or lower than s are added. A negative mark means noise, and its pixels are
// whitened in binary at the end.
int noise_cc_removal_v1(uint8_t* binary, int W, int H, CC_IMG* img, int s) {
    int32_t* gw = new (std::nothrow) int32_t[size_t(W) + 2];
    int32_t* gh = new (std::nothrow) int32_t[size_t(H) + 2];
    if (gw == nullptr || gh == nullptr) {
        delete[] gw;
        delete[] gh;
        return kTextLineNoMemory;
    }
    for (int L = 1; L <= img->labelCount; ++L) {
        const rect& b = img->boxes[L];
        const int w = b.right - b.left + 1, h = b.bottom - b.top + 1;
        int32_t& mark = img->marks[L];
        if (s != 0) {
            if (mark == 0 && (w < s || h < s)) mark = -3;
            continue;
        }
        mark = 0;
        const int64_t A = img->areas[L];
        // The order of these tests decides the mark: size against the page, then tiny boxes, then
        // ink filling less than a fifth of the box (19 pixels in 10 x 10 give 95 < 100), and last
        // the long shapes. A long shape at most 10 pixels thick survives if GapTest finds mostly
        // short gaps, as in a row of joined letters.
        if (w >= W / 3 || h >= H / 3)
            mark = -4;
        else if (w * h < 7)
            mark = -3;
        else if (5 * A < int64_t(w) * h)
            mark = -1;
        else if (h - 1 >= H / 4 && w - 1 >= W / 4)
            mark = -1;
        else if (w >= W / 4 || w - 1 >= 10 * h)
            mark = h - 1 < 10 ? (GapTest(*img, L, b, true, gw, W + 2) ? 0 : -3) : -2;
        else if (h - 1 >= 10 * w || h >= H / 4)
            mark = w - 1 < 10 ? (GapTest(*img, L, b, false, gh, H + 2) ? 0 : -3) : -2;
    }
    // Erasing changes binary but leaves labelImage as it was, so code that reads labels, such as
    // the rule search below, still sees a component removed here.
    for (size_t i = 0; i < size_t(W) * size_t(H); ++i) {
        const int32_t L = img->labelImage[i];
        if (L > 0 && img->marks[L] < 0) binary[i] = 255;
    }
    delete[] gw;
    delete[] gh;
    return 0;
}

// ---- Verification ----

int textline_verification(uint8_t** rows, int W, int H, TEXTLINE* in, int inCount, TEXTLINE* out,
                          int* outCount, int direction) {
    // Holds start and end of each occupied stretch. Stretches are separated by at least one empty
    // position, so their number cannot exceed about half the line's length.
    int32_t* pairs = new (std::nothrow) int32_t[2 * (size_t(W) + size_t(H))];
    if (pairs == nullptr) return kTextLineNoMemory;
    const bool vertical = direction != 0;
    int32_t* profile = new (std::nothrow) int32_t[size_t(vertical ? H : W)];
    if (profile == nullptr) {
        delete[] pairs;
        *outCount = 0;
        return kTextLineNoMemory;
    }
    *outCount = 0;
    auto ink = [&](int64_t along, int64_t across) {
        return vertical ? rows[along][across] == 0 : rows[across][along] == 0;
    };
    auto pix = [&](int64_t along, int64_t across) {
        return vertical ? rows[along][across] : rows[across][along];
    };
    for (int li = 0; li < inCount; ++li) {
        TEXTLINE& l = in[li];
        // -1 stays on lines that were not kept on input and on lines that pass; a positive verdict
        // names the test that rejected the line. Passing lines are copied to out, which must have
        // room for inCount entries.
        l.verdict = -1;
        if (!l.kept) continue;
        const int64_t aLo = vertical ? l.box.top : l.box.left, aHi = vertical ? l.box.bottom : l.box.right;
        const int64_t cLo = vertical ? l.box.left : l.box.top, cHi = vertical ? l.box.right : l.box.bottom;
        double sum = 0;
        int occupied = 0;
        for (int64_t a = aLo; a <= aHi; ++a) {
            // Counts the separate ink runs met when crossing the line at this position: a plain
            // stroke gives 1, the three bars of an E give 3.
            int runs = ink(a, cLo) ? 1 : 0;
            for (int64_t c = cLo + 1; c <= cHi; ++c)
                runs += (!ink(a, c - 1) && ink(a, c)) ? 1 : 0;
            profile[a] = runs;
            if (runs > 0) {
                sum += runs;
                ++occupied;
            }
        }
        // Empty positions are left out of the mean, so wide word gaps cannot hide a crossing count
        // too high for one row of text.
        if ((occupied > 0 ? sum / occupied : 0.0) > 4.0) {
            l.verdict = 1;
            continue;
        }
        int m = 0;
        for (int64_t a = aLo; a <= aHi; ++a) {
            // Only the first position of an occupied stretch passes: it has ink and is either the
            // start of the box or preceded by an empty position.
            if (profile[a] == 0 || (a > aLo && profile[a - 1] > 0)) continue;
            int64_t e = a;
            while (e + 1 <= aHi && profile[e + 1] > 0)
                ++e;
            pairs[2 * m] = int32_t(a);
            pairs[2 * m + 1] = int32_t(e);
            ++m;
        }
        if (m == 0) {
            l.verdict = 2;
            continue;
        }
        int64_t widths = 0;
        for (int s = 0; s < m; ++s)
            widths += pairs[2 * s + 1] - pairs[2 * s] + 1;
        // Integer mean width of the stretches. Widths 10, 20 and 30 give 20, and the dense-stretch
        // test below then needs a width of at least 21.
        const int64_t gbar = widths / m;
        int i = 0, j = 0;
        bool striped = false;
        for (int s = 0; s < m && !striped; ++s) {
            const int sw = pairs[2 * s + 1] - pairs[2 * s] + 1;
            double rs = 0;
            for (int a = pairs[2 * s]; a <= pairs[2 * s + 1]; ++a)
                rs += profile[a];
            const double sbar = rs / sw;
            if (sbar > 5.0 && sw - 1 >= gbar) striped = true;
            // j counts stretches crossed four times or more on average, whatever their width; i
            // counts stretches at most half as wide as the line is thick.
            j += sbar >= 4.0 ? 1 : 0;
            i += (cHi - cLo) >= 2 * sw ? 1 : 0;
        }
        if (striped) {
            l.verdict = 3;
            continue;
        }
        // Rejects when most stretches are narrow and the dense ones exceed half the number of
        // narrow ones. With m = 10, i = 6 and j = 4 both hold: 6 > 5 and 4 > 3.
        if (i > 0.5 * m && j > 0.5 * i) {
            l.verdict = 4;
            continue;
        }
        // Lines under 10 pixels thick skip the solidity test and are accepted as they are.
        if (cHi - cLo > 8) {
            int solid = 0;
            for (int s = 0; s < m; ++s) {
                const int a0 = pairs[2 * s], a1 = pairs[2 * s + 1], sw = a1 - a0 + 1;
                auto inkAcross = [&](int64_t c) {
                    for (int a = a0; a <= a1; ++a)
                        if (ink(a, c)) return true;
                    return false;
                };
                // Trims the stretch to the rows that have ink, so that fill is measured against
                // the glyph's own extent and not the whole line thickness.
                int64_t t = cLo;
                while (t <= cHi && !inkAcross(t))
                    ++t;
                int64_t u = cHi;
                while (u >= cLo && !inkAcross(u))
                    --u;
                int64_t weight = 0;
                for (int64_t c = t; c <= u; ++c)
                    for (int a = a0; a <= a1; ++a)
                        weight += 255 - pix(a, c);
                // On a page of 0 and 255, weight / 255 is the number of ink pixels. A trimmed
                // stretch of 20 x 10 is solid above 160 of them.
                if (u >= t && double(weight / 255) > 0.8 * double(u - t + 1) * sw) ++solid;
            }
            // Three fifths of the stretches are enough: with m = 5, three solid ones give 15 >=
            // 15.
            if (5 * solid >= 3 * m) {
                l.verdict = 5;
                continue;
            }
        }
        TEXTLINE& o = out[*outCount];
        o.box = l.box;
        o.band = l.band;
        o.index = *outCount;
        o.width = int32_t(o.box.right - o.box.left + 1);
        o.height = int32_t(o.box.bottom - o.box.top + 1);
        o.aspect = vertical ? float(o.height) / float(o.width) : float(o.width) / float(o.height);
        ++*outCount;
    }
    delete[] pairs;
    delete[] profile;
    return 0;
}

// Estimates text size as the extent, across the shorter side, of scan lines that cross many ink
// runs. Sparse lines at the border, such as those through a few ascenders, fall outside that
// extent. The result is scaled by factor.
int likelyhood_size(const uint8_t* image, int width, int height, float factor, float* value) {
    const bool byRows = height < width;
    const int n = byRows ? height : width;
    int32_t* counts = new (std::nothrow) int32_t[size_t(std::max(n, 1))];
    if (counts == nullptr) return kTextLineNoMemory;
    const int len = byRows ? width : height;
    auto ink = [&](int p, int q) {
        return (byRows ? image[size_t(p) * size_t(width) + size_t(q)]
                       : image[size_t(q) * size_t(width) + size_t(p)]) == 0;
    };
    int d = 0;
    for (int p = 0; p < n; ++p) {
        int runs = len > 0 && ink(p, 0) ? 1 : 0;
        for (int q = 1; q < len; ++q)
            runs += (!ink(p, q - 1) && ink(p, q)) ? 1 : 0;
        counts[p] = runs;
        d = std::max(d, runs);
    }
    const int e = int(0.5f * float(d));
    int first = 0, last = -1;
    for (int p = 0; p < n; ++p)
        if (counts[p] >= e) {
            first = p;
            break;
        }
    for (int p = n - 1; p >= 0; --p)
        if (counts[p] >= e) {
            last = p;
            break;
        }
    *value = factor * float(last + 1 - first);
    delete[] counts;
    return 0;
}

// ---- Multi-line tests ----

namespace {

// The ink profile across the box; false when it cannot be allocated.
bool Profile(uint8_t** rows, int W, int H, const tagRECT& b, std::vector<int32_t>* P, int64_t* s,
             int64_t* e) {
    // The axis follows the box's own shape: a box taller than wide is profiled by column, any
    // other by row.
    const bool columns = b.right - b.left + 1 < b.bottom - b.top + 1;
    *s = columns ? b.left : b.top;
    *e = columns ? b.right : b.bottom;
    try {
        // The profile is indexed by page coordinates, not from the start of the box, so callers
        // use s and e directly and entries outside the box stay 0.
        P->assign(size_t(std::max<int64_t>(columns ? W : H, *e + 1)), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int64_t y = b.top; y <= b.bottom; ++y)
        for (int64_t x = b.left; x <= b.right; ++x)
            (*P)[size_t(columns ? x : y)] += 255 - rows[y][x];
    return true;
}

// The right peak of a profile: scanning from the end, the first position at least 2t high that the
// position before it rises into; s when there is none, e - 1 for a profile of two entries or fewer.
int64_t RightPeak(const std::vector<int32_t>& P, int64_t s, int64_t e, int32_t t) {
    // For a box one pixel thick this returns a position before s, which the callers see as crossed
    // peaks and report as undecidable.
    if (s >= e - 1) return e - 1;
    for (int64_t p = e - 1; p >= s + 1; --p)
        if (P[size_t(p)] >= 2 * t && P[size_t(p - 1)] < P[size_t(p)]) return p;
    return s;
}

} // namespace

// Looks for a valley between the first peak from one side and the first from the other. The flag
// is set when the valley is deep against both sides. A nonzero status means no decision was
// possible, and the flag is then 0.
int is_multi_line_v1(uint8_t** rows, int W, int H, tagRECT box, int* flag) {
    *flag = 0;
    std::vector<int32_t> P;
    int64_t s, e;
    if (!Profile(rows, W, H, box, &P, &s, &e)) return kTextLineNoMemory;
    if (e < s) return kTextLineCapacity;
    // Smooths with weights 1, 2, 1 into a copy, so each value reads unsmoothed neighbours. A
    // one-line dip of 100, 0, 100 becomes 50 in the middle and no longer looks like a gap between
    // rows. The two end entries keep their values.
    if (s + 1 < e - 1) {
        std::vector<int32_t> R(P);
        for (int64_t p = s + 1; p <= e - 1; ++p)
            R[size_t(p)] = (P[size_t(p - 1)] + 2 * P[size_t(p)] + P[size_t(p + 1)]) / 4;
        P.swap(R);
    }
    int32_t M = 0;
    for (int64_t p = s; p <= e; ++p)
        M = std::max(M, P[size_t(p)]);
    if (M <= 0) return kTextLineCapacity;
    const double o = 0.2 * M;
    const int32_t t = int32_t(o);
    int64_t a = s;
    // The left peak is the first position at least 2t high, about 40% of the maximum, after which
    // the profile falls. Without one, a stays at e - 1.
    if (s + 1 < e) {
        a = e - 1;
        for (int64_t p = s + 1; p <= e - 1; ++p)
            if (P[size_t(p - 1)] >= 2 * t && P[size_t(p)] < P[size_t(p - 1)]) {
                a = p - 1;
                break;
            }
    }
    const int64_t b = RightPeak(P, s, e, t);
    if (b < a) return kTextLineCapacity;
    int64_t q = a;
    for (int64_t p = a; p <= b; ++p)
        if (P[size_t(p)] < P[size_t(q)]) q = p;
    const int32_t v = P[size_t(q)];
    // A valley above a fifth of the overall maximum settles it as one line before the sides are
    // compared.
    if (t < v) return 0;
    int32_t lmax = 0, rmax = 0;
    for (int64_t p = a; p <= q; ++p)
        lmax = std::max(lmax, P[size_t(p)]);
    for (int64_t p = q; p <= b; ++p)
        rmax = std::max(rmax, P[size_t(p)]);
    // Each side is judged by its own highest value. With M = 1000, v = 150 and a right side of
    // 600, the limit is 120 and the flag stays 0; v = 100 would set it. An empty valley instead
    // needs both sides to reach 40% of M.
    if (v != 0 ? (0.2 * lmax >= v && v <= 0.2 * rmax) : (lmax >= 2 * o && rmax >= 2 * o)) *flag = 1;
    return 0;
}

// Works on the unsmoothed profile, so a gap one line thick keeps its full depth, but demands a
// much deeper valley than is_multi_line_v1.
int is_multi_line_v1_strict(uint8_t** rows, int W, int H, tagRECT box, int* flag) {
    *flag = 0;
    std::vector<int32_t> P;
    int64_t s, e;
    if (!Profile(rows, W, H, box, &P, &s, &e)) return kTextLineNoMemory;
    if (e < s) return kTextLineCapacity;
    int32_t M = 0;
    for (int64_t p = s; p <= e; ++p)
        M = std::max(M, P[size_t(p)]);
    if (M <= 0) return kTextLineCapacity;
    const int32_t t = int32_t(0.2 * M);
    int64_t a = s;
    if (s + 1 < e)
        while (a < e - 1 && (P[size_t(a)] < 2 * t || P[size_t(a + 1)] >= P[size_t(a)]))
            ++a;
    const int64_t b = RightPeak(P, s, e, t);
    if (a > b) return kTextLineCapacity;
    int32_t v = P[size_t(a)];
    for (int64_t p = a; p <= b; ++p)
        v = std::min(v, P[size_t(p)]);
    // The valley may hold at most a twentieth of the maximum: 50 for M = 1000, where
    // is_multi_line_v1 may accept up to 200.
    if (M / 20 >= v) *flag = 1;
    return 0;
}

// Tests the whole box and then each end of it. Two slightly tilted rows can fill each other's gap
// in the full profile, while a shorter part still shows the valley. Statuses are ignored, so an
// undecided test counts as not multi-line.
bool is_multi_line_v2(uint8_t** rows, int W, int H, tagRECT box) {
    int flag = 0;
    is_multi_line_v1(rows, W, H, box, &flag);
    if (flag) return true;
    const int64_t w = box.right - box.left + 1, h = box.bottom - box.top + 1;
    const bool horizontal = h < w;
    const int64_t len = horizontal ? w : h, thick = horizontal ? h : w;
    // A line of 300 x 30 is long (180 < 300) and is tested on thirds of about 100. Others are
    // tested on halves with the strict test. Profile chooses its axis from the part's shape, so a
    // half must stay longer than the line is thick.
    const bool longLine = 6 * thick < len;
    const int64_t part = longLine ? len / 3 : len / 2;
    tagRECT first = box, last = box;
    if (horizontal) {
        first.right = box.left + part;
        last.left = box.right - part;
    } else {
        first.bottom = box.top + part;
        last.top = box.bottom - part;
    }
    for (const tagRECT& r : {first, last}) {
        if (longLine)
            is_multi_line_v1(rows, W, H, r, &flag);
        else
            is_multi_line_v1_strict(rows, W, H, r, &flag);
        if (flag) return true;
    }
    return false;
}

// ---- Rule lines ----

namespace {

// Searches one window beside the band for a thin rule; the window index nearest the band is
// `nearest`, and the search runs from it outwards. Returns the index found or -1.
int FindRule(const std::vector<int32_t>& Ct, const std::vector<int32_t>& Ce, int T, int64_t o, int scale,
             bool downward) {
    // Ce counts labelled pixels on the line itself, Ct also those whose neighbouring line is
    // labelled. For o = 200 a rule needs Ct of 190 with Ce of 100, or Ce of 180 alone, so a rule
    // stepping by one line along its length still counts.
    auto isRule = [&](int k) {
        return (double(Ct[size_t(k)]) >= 0.95 * double(o) && Ce[size_t(k)] >= o / 2) ||
               double(Ce[size_t(k)]) >= 0.9 * double(o);
    };
    for (int i = 0; i < T; ++i) {
        const int k = downward ? T - 1 - i : i;
        if (!isRule(k)) continue;
        int lo = k, hi = k;
        // Grows the hit over adjoining lines that are at least a third covered, to measure the
        // full thickness of the dark band.
        while (lo > 0 && Ce[size_t(lo - 1)] >= o / 3)
            --lo;
        while (hi < T - 1 && Ce[size_t(hi + 1)] >= o / 3)
            ++hi;
        // Limits the thickness to 1 + 5 / scale lines: 6 at scale 1, 3 at scale 2. A thicker band
        // is passed over and the search moves on outwards.
        if (scale + 5 >= (hi - lo + 1) * scale) return k;
    }
    return -1;
}

// Searches one band thickness on either side of the line's band, using labels and not the binary
// page. It sets underlined but does not clear it, so the caller must zero it first, as Select
// does.
int DetectRule(const CC_IMG& img, TEXTLINE* l, int scale, bool vertical) {
    // 1000 stands for no rule found on that side.
    l->ruleAboveGap = l->ruleBelowGap = l->ruleLeftGap = l->ruleRightGap = 1000;
    const tagRECT& b = l->band;
    // Across the line is "t"; along it is "a".
    const int64_t tLo = vertical ? b.left : b.top, tHi = vertical ? b.right : b.bottom;
    const int64_t aLo = vertical ? b.top : b.left, aHi = vertical ? b.bottom : b.right;
    const int T = int(tHi - tLo + 1);
    const int64_t o = aHi - aLo + 1;
    const int64_t acrossSize = vertical ? img.width : img.height;
    std::vector<int32_t> Ct, Ce;
    try {
        Ct.assign(size_t(std::max(T, 1)), 0);
        Ce.assign(size_t(std::max(T, 1)), 0);
    } catch (const std::bad_alloc&) {
        return kTextLineNoMemory;
    }
    auto labelled = [&](int64_t t, int64_t a) {
        const int64_t x = vertical ? t : a, y = vertical ? a : t;
        return img.labelImage[size_t(y) * size_t(img.width) + size_t(x)] != 0;
    };
    // Counts the window lines first..last (across positions), index k = position - base.
    auto count = [&](int64_t base, int64_t first, int64_t last) {
        for (int64_t t = first; t <= last; ++t) {
            const size_t k = size_t(t - base);
            if (k >= Ct.size()) break;
            // The first and last lines of a window are counted without their neighbours, because
            // the window may begin or end at the page edge and t - 1 or t + 1 would leave the
            // image.
            const bool exactOnly = t == first || t == last;
            for (int64_t a = aLo; a <= aHi; ++a) {
                if (labelled(t, a)) {
                    ++Ce[k];
                    ++Ct[k];
                } else if (!exactOnly && (labelled(t - 1, a) || labelled(t + 1, a))) {
                    ++Ct[k];
                }
            }
        }
    };
    const int64_t g = std::max<int64_t>(0, tLo - T);
    int nearGap = 1000, farGap = 1000;
    if (tLo - 1 >= g) {
        count(g, g, tLo - 1);
        const int k = FindRule(Ct, Ce, T, o, scale, true);
        // When the page edge does not cut the window, index k lies at tLo - T + k, so T - k is the
        // distance to the band: T = 30 and k = 25 give 5.
        if (k >= 0) nearGap = T - k;
    }
    // Both windows share these buffers and count adds to them, so they must be cleared in between.
    std::fill(Ct.begin(), Ct.end(), 0);
    std::fill(Ce.begin(), Ce.end(), 0);
    const int64_t last = std::min(tHi + T, acrossSize - 1) - 1;
    if (last >= tHi) {
        count(tHi, tHi, last);
        const int k = FindRule(Ct, Ce, T, o, scale, false);
        if (k >= 0) farGap = k + 1;
    }
    uint8_t& nearMark = vertical ? l->ruleLeft : l->ruleAbove;
    uint8_t& farMark = vertical ? l->ruleRight : l->ruleBelow;
    (vertical ? l->ruleLeftGap : l->ruleAboveGap) = nearGap;
    (vertical ? l->ruleRightGap : l->ruleBelowGap) = farGap;
    if (nearGap != 1000) l->underlined = nearMark = 1;
    if (farGap != 1000) l->underlined = farMark = 1;
    // With rules on both sides the nearer one keeps its mark; equal distances keep both. The gaps
    // and underlined are left as they are.
    if (nearMark && farMark) {
        if (nearGap < farGap) farMark = 0;
        if (farGap < nearGap) nearMark = 0;
    }
    return 0;
}

} // namespace

int detect_horizontal_underline(CC_IMG img, TEXTLINE* line, int scale) {
    return DetectRule(img, line, scale, false);
}

int detect_vertical_underline(CC_IMG img, TEXTLINE* line, int scale) {
    return DetectRule(img, line, scale, true);
}

// Follows one component instead of counting coverage, so a tilted rule is found as long as it
// stays within one line thickness of the box. The component must reach past the line at both ends.
bool is_underlined_textline(CC_IMG img, TEXTLINE line) {
    const tagRECT& b = line.box;
    const bool horizontal = b.right - b.left > b.bottom - b.top;
    auto at = [&](int64_t x, int64_t y) { return img.labelImage[size_t(y) * size_t(img.width) + size_t(x)]; };
    // Along the line is "a", across is "t".
    const int64_t aLo = horizontal ? b.left : b.top, aHi = horizontal ? b.right : b.bottom;
    const int64_t tLo = horizontal ? b.top : b.left, tHi = horizontal ? b.bottom : b.right;
    const int64_t thick = tHi - tLo + 1, limit = (horizontal ? img.height : img.width) - 1;
    auto label = [&](int64_t a, int64_t t) { return horizontal ? at(a, t) : at(t, a); };
    for (int side = 0; side < 2; ++side) {
        const int64_t from = side == 0 ? std::max<int64_t>(0, tLo - thick) : tHi + 1;
        const int64_t to = side == 0 ? tLo - 1 : std::min(limit, tHi + thick);
        for (int64_t t = from; t <= to; ++t) {
            // Components are picked up where they cross the line's first position; one spanning
            // the whole line has to pass there.
            const int32_t L = label(aLo, t);
            if (L <= 0) continue;
            const rect& r = img.boxes[L];
            const int64_t lo = horizontal ? r.left : r.top, hi = horizontal ? r.right : r.bottom;
            if (!(lo < aLo && hi > aHi)) continue;
            bool everywhere = true;
            // At each position along the line the component must appear somewhere in the window,
            // at any depth.
            for (int64_t a = aLo; a < aHi && everywhere; ++a) {
                bool found = false;
                for (int64_t u = from; u <= to && !found; ++u)
                    found = label(a, u) == L;
                everywhere = found;
            }
            if (everywhere) return true;
            // Only the first spanning component on each side is examined.
            break;
        }
    }
    return false;
}

} // namespace zarn
