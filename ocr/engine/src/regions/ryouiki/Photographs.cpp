/*
 * Finds photograph-like rectangles on a binary page, records them in an AreaSet and can paint them
 * black. DrawBlackOutPhotoArea runs the whole path: it halves the page, labels it, has
 * JudgePhotograph test every label as a candidate, then maps the accepted ones back to full size
 * for DrawBlackOutArea. The judge leans on make_char_rectangle and GetLabelAreaRatio to turn away
 * areas filled with characters. DeleteAbnomalyArea and calcu_ovlp_frequency work on label lists
 * alone, counting neighbours through overlapCounts. Status codes are 0 for success, 1 for a failed
 * allocation and 8 for refused arguments, and codes from called routines are passed on.
 */
#include "regions/ryouiki/Photographs.h"

#include "glyphread/Memory.h"
#include "lineexe/Nest.h"

#include <algorithm>
#include <cstring>

namespace {

// Both ends belong to the rectangle, so xs == xe is a valid single column; only an end before its
// start is refused.
bool malformed(const LB& r) {
    return r.xe < r.xs || r.ye < r.ys;
}

// An inclusive span: xs 10 and xe 19 give 10 pixels.
int inclusiveW(const LB& r) {
    return r.xe - r.xs + 1;
}
int inclusiveH(const LB& r) {
    return r.ye - r.ys + 1;
}

void freeAreaLists(AREA_LIST* lists, int n) {
    if (!lists) return;
    for (int i = 0; i < n; ++i)
        GR_FREE(lists[i].list);
    GR_FREE(lists);
}

// Counts, for each window, the rectangles of `rects` that overlap it. counts gets one entry a window.
int overlapCounts(const LB* rects, uint16_t n, const LB* windows, uint16_t nw, int* counts) {
    // Zeroed entries let freeAreaLists walk the whole array even when the nesting call stops
    // early. At least one entry is requested, so zero windows cannot look like a failed
    // allocation.
    auto* lists = static_cast<AREA_LIST*>(GR_CALLOC(nw > 0 ? nw : 1, sizeof(AREA_LIST)));
    if (!lists) return 1;
    const int rc = extra_nest2d_true(rects, n, windows, nw, lists);
    if (rc == 0)
        for (int j = 0; j < nw; ++j)
            counts[j] = lists[j].count;
    freeAreaLists(lists, nw);
    return rc;
}

// Room of the photograph list for the candidates: a list already held is reused from its start.
int photoRoom(AreaEntry& photos, uint16_t candidates) {
    // Capacity comes from the size of the heap block, not from photos.count, which tells only how
    // many records are in use. The pointer is replaced after the check, so a failed growth leaves
    // the old list in place.
    const size_t need = candidates > 0 ? candidates : 1;
    if (photos.areas && GR_MSIZE(photos.areas) / sizeof(AreaRec) >= need) return 0;
    auto* grown = static_cast<AreaRec*>(GR_REALLOC(photos.areas, need * sizeof(AreaRec)));
    if (!grown) return 1;
    photos.areas = grown;
    return 0;
}

} // namespace

extern "C" {

// Merges the rectangles with nest2d and keeps the results whose sides both lie strictly between
// lower and upper. On success the caller's array is freed and replaced, so it must be a GR_ heap
// block and older pointers into it become invalid. On failure the list and count stay untouched.
int make_char_rectangle(LB** list, uint16_t* count, int upper, int lower) {
    if (!list || !*list || !count) return 8;
    auto* merged = static_cast<LB*>(GR_MALLOC(sizeof(LB) * (*count > 0 ? *count : 1)));
    if (!merged) return 1;
    uint16_t n = 0;
    const int rc = nest2d(*list, *count, merged, &n);
    if (rc != 0) {
        GR_FREE(merged);
        return rc;
    }
    // The list is compacted in place: kept never runs ahead of i, so no unread rectangle is
    // overwritten.
    uint16_t kept = 0;
    for (int i = 0; i < n; ++i) {
        const int w = inclusiveW(merged[i]), h = inclusiveH(merged[i]);
        if (w > lower && w < upper && h > lower && h < upper) merged[kept++] = merged[i];
    }
    GR_FREE(*list);
    *list = merged;
    *count = kept;
    return 0;
}

// Percentage of the candidate's area taken by the rectangles that hit it, or -2 when the search
// fails. Each hit adds its full area, even the part outside the candidate, so the result can pass
// 100. Hits of 20x20 and 10x10 in a 100x100 candidate give 100 * 500 / 10000 = 5. The candidate
// must be well formed, or the division could meet a zero area.
int16_t GetLabelAreaRatio(const LB* chars, uint16_t count, const LB* candidate) {
    AREA_LIST hits{0, nullptr};
    if (extra_nest2d_true(chars, count, candidate, 1, &hits) != 0) {
        GR_FREE(hits.list);
        return -2;
    }
    int64_t covered = 0;
    for (int i = 0; i < hits.count; ++i) {
        const LB& c = chars[hits.list[i]];
        covered += static_cast<int64_t>(inclusiveW(c)) * inclusiveH(c);
    }
    GR_FREE(hits.list);
    const int64_t area = static_cast<int64_t>(inclusiveW(*candidate)) * inclusiveH(*candidate);
    return static_cast<int16_t>(100 * covered / area);
}

// Passes each candidate through a size test, a character-coverage test and an ink test. An
// accepted one is recorded with its index as tag and shrunk in the candidate array. An error
// midway leaves photos.count unchanged, though candidates accepted before it are already shrunk.
int JudgePhotographCommon(const uint8_t* image, int width, int height, const LB* labels, uint16_t labelCount,
                          LB* candidates, uint16_t candidateCount, int charSize, AreaSet* areas, int dpi,
                          int variant) {
    uint32_t F;
    int32_t G;
    bool gate = true;
    // Variants 1 and 2 use fixed offsets and ignore dpi; variant 1 also turns the coverage test
    // off.
    if (variant == 1) {
        F = 80000;
        G = -5000;
        gate = false;
    } else if (variant == 2) {
        F = 20000;
        G = 2300;
    } else {
        // The offsets hold for 400 dpi and scale with area, hence the square: 200 dpi gives s =
        // 0.5, F = 21420 and G = 6250.
        const float s = static_cast<float>(dpi) / 400.0f;
        F = static_cast<uint32_t>(85681.0f * s * s);
        G = static_cast<int32_t>(25000.0f * s * s);
    }
    if (!image || !labels || !candidates || !areas || width == 0 || height == 0 || labelCount == 0 ||
        candidateCount == 0 || charSize <= 0)
        return 8;
    // Exclusive limits for the side of a character. With charSize 20 they are 8 and 30, so sides
    // of 9 to 29 pixels pass.
    const int lo = 17 * charSize / 40, hi = 60 * charSize / 40;
    auto* chars = static_cast<LB*>(GR_MALLOC(sizeof(LB) * labelCount));
    if (!chars) return 1;
    uint16_t nChars = 0;
    for (int i = 0; i < labelCount; ++i) {
        const LB& l = labels[i];
        // One malformed label refuses the whole call, before any candidate has been changed.
        if (malformed(l)) {
            GR_FREE(chars);
            return 8;
        }
        const int w = inclusiveW(l), h = inclusiveH(l);
        if (w > lo && w < hi && h > lo && h < hi) {
            chars[nChars] = LB{};
            chars[nChars].number = l.number;
            chars[nChars].xs = l.xs;
            chars[nChars].ys = l.ys;
            chars[nChars].xe = l.xe;
            chars[nChars].ye = l.ye;
            ++nChars;
        }
    }
    // The address of chars is passed because merging swaps the block. If merging fails, the old
    // block is still held and is freed below.
    int rc = nChars > 0 ? make_char_rectangle(&chars, &nChars, hi, lo) : 0;
    AreaEntry& photos = areas->entry[AREA_PHOTOS];
    uint16_t found = 0;
    for (int k = 0; k < candidateCount && rc == 0; ++k) {
        LB& c = candidates[k];
        if (malformed(c)) {
            rc = 8;
            break;
        }
        // The mean of the two sides must reach eight characters. With charSize 20 the limit is
        // 160, so spans of 200 and 130 pass with 165.
        if (((c.xe - c.xs) + (c.ye - c.ys)) / 2 < 8 * charSize) continue;
        const int16_t coverage = GetLabelAreaRatio(chars, nChars, &c);
        if (coverage < 0) {
            rc = 1;
            break;
        }
        // Coverage is truncated to whole percent, so 3.9 percent still passes as 3.
        if (gate && coverage > 3) continue;
        uint32_t black = 0, runs = 0;
        rc = GetSumPpSd(image, width, c.xs, c.ys, c.xe, c.ye, &black, &runs);
        if (rc != 0) break;
        const long double a = static_cast<long double>(c.xe - c.xs) * (c.ye - c.ys);
        // Either much black or many runs is enough. At 200 dpi in variant 0, with a = 100000, that
        // means about 59320 black pixels or 11810 runs.
        if (!(black >= F + 0.379L * a || runs >= G + 0.0556L * a)) continue;
        // Room for all candidates is made at the first hit, so later hits append without
        // reallocating.
        if (found == 0 && photoRoom(photos, candidateCount) != 0) {
            rc = 1;
            break;
        }
        photos.areas[found++] = AreaRec{c.xs, c.ys, c.xe, c.ye, static_cast<uint16_t>(k), 0};
        // The candidate becomes the single pixel at its top-left corner. It stays well formed, and
        // a later pass over the same array drops it at the size test.
        c.xe = c.xs;
        c.ye = c.ys;
    }
    GR_FREE(chars);
    if (rc != 0) return rc;
    // Written even when nothing was found, which empties an earlier list while keeping its block
    // for reuse.
    photos.code = AREA_PHOTOS;
    photos.count = found;
    return 0;
}

int JudgePhotograph(const uint8_t* image, int width, int height, const LB* labels, uint16_t labelCount,
                    LB* candidates, uint16_t candidateCount, int charSize, AreaSet* areas, int dpi) {
    return JudgePhotographCommon(image, width, height, labels, labelCount, candidates, candidateCount,
                                 charSize, areas, dpi, 0);
}

// On a memory failure the figure list and its count stay as they were.
int CopyPhotodatToFigarea(AreaSet* areas) {
    if (!areas) return 8;
    const AreaEntry& photos = areas->entry[AREA_PHOTOS];
    AreaEntry& figures = areas->entry[AREA_FIGURES];
    const int n = photos.count, f = figures.count;
    if (n == 0) return 0;
    // The joined count must fit the 16-bit field.
    if (n + f > 0xFFFF) return 8;
    auto* list = static_cast<AreaRec*>(GR_MALLOC(sizeof(AreaRec) * (n + f)));
    if (!list) return 1;
    if (f > 0) std::memcpy(list, figures.areas, sizeof(AreaRec) * f);
    // Photographs go after the existing figures. The photograph list itself is kept, so a second
    // call appends the same records again.
    for (int i = 0; i < n; ++i) {
        const AreaRec& p = photos.areas[i];
        list[f + i] = AreaRec{p.xs, p.ys, p.xe, p.ye, p.tag, 0};
    }
    GR_FREE(figures.areas);
    figures.areas = list;
    figures.count = static_cast<uint16_t>(n + f);
    return 0;
}

// Trusts a measured character size only within 20 percent of dpi / 10. At 400 dpi, 32 to 48 are
// kept and 50 becomes 40.
int CharSizeRevice(int measured, int dpi) {
    const int e = dpi / 10;
    return (measured < 0.8 * e || measured > 1.2 * e) ? e : measured;
}

// Removes small rectangles that sit in dense clusters. Larger ones come first in the result,
// followed by the surviving small ones, so the input order is not kept. On a nonzero return the
// list and count are unchanged.
int DeleteAbnomalyArea(LB* list, uint16_t* count, int dpi, int measured) {
    if (!count || measured == 0) return 8;
    const int n = *count;
    if (n > 0 && !list) return 8;
    const int cs = CharSizeRevice(measured, dpi);
    for (int i = 0; i < n; ++i)
        if (malformed(list[i])) return 8;
    auto* kept = static_cast<LB*>(GR_MALLOC(sizeof(LB) * (n > 0 ? n : 1)));
    auto* small = static_cast<LB*>(GR_MALLOC(sizeof(LB) * (n > 0 ? n : 1)));
    auto* windows = static_cast<LB*>(GR_MALLOC(sizeof(LB) * (n > 0 ? n : 1)));
    auto* counts = static_cast<int*>(GR_MALLOC(sizeof(int) * (n > 0 ? n : 1)));
    int rc = kept && small && windows && counts ? 0 : 1;
    int nk = 0, ns = 0;
    if (rc == 0) {
        for (int i = 0; i < n; ++i) {
            const LB& r = list[i];
            // Small means less than a tenth of a character square. With cs 40 the limit is 160
            // pixels: 12x13 is small, 16x10 is not.
            if (10LL * inclusiveW(r) * inclusiveH(r) < static_cast<long long>(cs) * cs) {
                small[ns] = LB{};
                small[ns].number = r.number;
                small[ns].xs = r.xs;
                small[ns].ys = r.ys;
                small[ns].xe = r.xe;
                small[ns].ye = r.ye;
                ++ns;
            } else {
                kept[nk++] = r;
            }
        }
        // Each window reaches 0.6 of a character from the centre of its speck: cs 40 gives 24, so
        // a centre at x = 100 yields 76 to 124. The ends are clamped because they are stored in 16
        // bits and would otherwise wrap.
        const int o = static_cast<int>(6.0 * cs / 10.0);
        for (int i = 0; i < ns; ++i) {
            const int cx = (small[i].xs + small[i].xe) / 2, cy = (small[i].ys + small[i].ye) / 2;
            LB& w = windows[i];
            w = LB{};
            w.xs = static_cast<uint16_t>(10 * cx > 6 * cs ? std::max(cx - o, 0) : 0);
            w.ys = static_cast<uint16_t>(10 * cy > 6 * cs ? std::max(cy - o, 0) : 0);
            w.xe = static_cast<uint16_t>(std::min(cx + o, 0xFFFF));
            w.ye = static_cast<uint16_t>(std::min(cy + o, 0xFFFF));
        }
        rc = overlapCounts(small, static_cast<uint16_t>(ns), windows, static_cast<uint16_t>(ns), counts);
    }
    if (rc == 0) {
        // A speck lies in its own window and counts itself, so it survives with at most eight
        // neighbours.
        for (int i = 0; i < ns; ++i)
            if (counts[i] <= 9) kept[nk++] = small[i];
        for (int i = 0; i < nk; ++i) {
            list[i].number = kept[i].number;
            list[i].xs = kept[i].xs;
            list[i].ys = kept[i].ys;
            list[i].xe = kept[i].xe;
            list[i].ye = kept[i].ye;
        }
        *count = static_cast<uint16_t>(nk);
    }
    // One exit frees all four buffers, also after only some allocations succeeded.
    GR_FREE(kept);
    GR_FREE(small);
    GR_FREE(windows);
    GR_FREE(counts);
    return rc;
}

// Writes to selected the indexes of windows that are dense with dots and hold more dots than
// characters. The caller must give selected room for windowCount entries.
int calcu_ovlp_frequency(const LB* dots, uint16_t dotCount, const LB* chars, uint16_t charCount,
                         const LB* windows, uint16_t windowCount, int charSize, uint16_t* selected,
                         uint16_t* selectedCount) {
    if (!selectedCount || !selected || charSize <= 0 || (windowCount > 0 && !windows)) return 8;
    *selectedCount = 0;
    auto* nd = static_cast<int*>(GR_MALLOC(sizeof(int) * (windowCount > 0 ? windowCount : 1)));
    auto* nc = static_cast<int*>(GR_MALLOC(sizeof(int) * (windowCount > 0 ? windowCount : 1)));
    int rc = nd && nc ? 0 : 1;
    if (rc == 0) rc = overlapCounts(dots, dotCount, windows, windowCount, nd);
    if (rc == 0) rc = overlapCounts(chars, charCount, windows, windowCount, nc);
    if (rc == 0) {
        uint16_t out = 0;
        const long long cs2 = static_cast<long long>(charSize) * charSize;
        for (int j = 0; j < windowCount; ++j) {
            // Window area in whole character squares, rounded down. A 100x40 window with charSize
            // 20 has 10 cells and needs at least 31 dots; a window under one cell has 0, so a
            // single dot can be enough.
            const long long cells =
                static_cast<long long>(inclusiveW(windows[j])) * inclusiveH(windows[j]) / cs2;
            if (nd[j] > 3 * cells && nd[j] > nc[j]) selected[out++] = static_cast<uint16_t>(j);
        }
        *selectedCount = out;
    }
    GR_FREE(nd);
    GR_FREE(nc);
    return rc;
}

// Shrinks a one-bit image by factor, setting a target pixel when more than a fifth of its source
// block is black. Blocks are factor + 1 pixels on a side by count, so neighbours share an edge.
// Bits are only ever set, so dst must arrive zeroed.
void norm4(const uint8_t* src, int srcWidth, int srcHeight, uint8_t* dst, int dstWidth, int dstHeight,
           int factor) {
    static constexpr struct BitCount {
        uint8_t v[256]{};
        constexpr BitCount() {
            for (int i = 0; i < 256; ++i)
                v[i] =
                    static_cast<uint8_t>((i & 1) + ((i >> 1) & 1) + ((i >> 2) & 1) + ((i >> 3) & 1) +
                                         ((i >> 4) & 1) + ((i >> 5) & 1) + ((i >> 6) & 1) + ((i >> 7) & 1));
        }
    } kBits;
    const int f = factor;
    const int maskBits = f == 8 ? 8 : f == 4 ? 5 : 3;
    const int srcRowBytes = (srcWidth + 7) / 8, dstRowBytes = (dstWidth + 7) / 8;
    const int cells = (f + 1) * (f + 1);
    for (int i = 0; i < dstHeight; ++i) {
        for (int j = 0; j < dstWidth; ++j) {
            const int x0 = f * j;
            const int b = x0 / 8, shift = x0 % 8;
            if (b >= srcRowBytes) continue;
            int black = 0;
            for (int dy = 0; dy <= f; ++dy) {
                const int y = f * i + dy;
                // Rows below the image count as white while cells stays the same, so edge pixels
                // need as much black as inner ones.
                if (y >= srcHeight) break;
                const uint8_t* row = src + static_cast<size_t>(y) * srcRowBytes;
                // Two bytes are joined because a slice may cross a byte boundary. With factor 2
                // and j = 3, x0 is 6 and the slice takes pixels 6, 7 and 8.
                const unsigned word =
                    (static_cast<unsigned>(row[b]) << 8) | (b + 1 < srcRowBytes ? row[b + 1] : 0u);
                const unsigned bits = (word >> (16 - shift - maskBits)) & ((1u << maskBits) - 1);
                black += kBits.v[bits];
            }
            // With factor 2 there are 9 cells, so two black pixels set the target; with factor 4
            // there are 25 and it takes six.
            if (black * 5 > cells) dst[static_cast<size_t>(i) * dstRowBytes + j / 8] |= 0x80u >> (j % 8);
        }
    }
}

// Halves the page with both sides rounded down. The zeroed buffer is what norm4 requires; the
// caller owns the result and gets null when memory runs out.
uint8_t* GetSmallImg(const uint8_t* image, int width, int height) {
    const int w = width / 2, h = height / 2;
    auto* half = static_cast<uint8_t*>(GR_CALLOC(static_cast<size_t>(h > 0 ? h : 1) * ((w + 7) / 8), 1));
    if (!half) return nullptr;
    norm4(image, width, height, half, w, h, 2);
    return half;
}

void DrawBlackOutArea(uint8_t* image, int rowBytes, int rows, VUMOOCR_IMAGE areas) {
    if (!image || rowBytes <= 0 || rows <= 0 || !areas.outAreas) return;
    const int lastX = rowBytes * 8 - 1;
    for (int k = 0; k < areas.outAreaCount; ++k) {
        const VUMOOCR_AREA& a = areas.outAreas[k];
        // Only the right and bottom ends are clipped below, so a rectangle starting outside the
        // image is skipped here.
        if (a.right < a.left || a.bottom < a.top || a.left > lastX || a.top >= rows) continue;
        const int xs = a.left, xe = std::min<int>(a.right, lastX);
        const int ys = a.top, ye = std::min<int>(a.bottom, rows - 1);
        for (int y = ys; y <= ye; ++y) {
            uint8_t* row = image + static_cast<size_t>(y) * rowBytes;
            const int b0 = xs / 8, b1 = xe / 8;
            // Within a single byte the two edge masks below would each paint past the other end,
            // so the pixels are set one by one.
            if (b0 == b1) {
                for (int x = xs; x <= xe; ++x)
                    row[b0] |= 0x80u >> (x % 8);
                continue;
            }
            // For xs 10 and xe 20 this mask is 0x3F, covering pixels 10 to 15, and the closing one
            // is 0xF8, covering 16 to 20.
            row[b0] |= static_cast<uint8_t>(0xFFu >> (xs % 8));
            if (b1 > b0 + 1) std::memset(row + b0 + 1, 0xFF, b1 - b0 - 1);
            row[b1] |= static_cast<uint8_t>(0xFFu << (7 - xe % 8));
        }
    }
}

void FreeAreaSetLists(AreaSet* areas) {
    if (!areas) return;
    for (auto& e : areas->entry)
        GR_FREE(e.areas);
    *areas = AreaSet{};
}

int DrawBlackOutPhotoArea(uint8_t* image, int width, int height, int dpi) {
    // A side below 2 halves to 0, and hw - 1 in the clip would then wrap.
    if (!image || width < 2 || height < 2) return 8;
    auto* areas = static_cast<AreaSet*>(GR_CALLOC(1, sizeof(AreaSet)));
    if (!areas) return 1;
    const int hw = width / 2, hh = height / 2;
    const int halfRowBytes = (hw + 7) / 8;
    uint8_t* half = GetSmallImg(image, width, height);
    LB* labels = nullptr;
    LB* candidates = nullptr;
    VUMOOCR_AREA* rects = nullptr;
    int* bands = nullptr;
    int bandCount = 0;
    uint16_t count = 0;
    int rc = half ? 0 : 1;
    if (rc == 0) {
        // Labelling is given the padded row width, while the clip ends at the last real column and
        // row of the halved page.
        const LB_CLIP clip{0, 0, static_cast<uint16_t>(hw - 1), static_cast<uint16_t>(hh - 1)};
        rc = GetLabelData(&labels, &count, half, halfRowBytes * 8, hh, halfRowBytes, &bandCount, &bands,
                          &clip);
        if (rc == LB_NOLABEL) {
            rc = 0; // a blank page holds no photograph
            count = 0;
        }
    }
    if (rc == 0 && count > 0) {
        candidates = static_cast<LB*>(GR_MALLOC(sizeof(LB) * count));
        if (!candidates) rc = 1;
    }
    if (rc == 0 && count > 0) {
        // Every label is also a candidate. The judge shrinks accepted candidates in place, so it
        // works on a copy.
        for (int i = 0; i < count; ++i) {
            candidates[i] = LB{};
            candidates[i].xs = labels[i].xs;
            candidates[i].ys = labels[i].ys;
            candidates[i].xe = labels[i].xe;
            candidates[i].ye = labels[i].ye;
        }
        rc = JudgePhotograph(half, halfRowBytes * 8, hh, labels, count, candidates, count, dpi / 10, areas,
                             dpi / 2);
    }
    const AreaEntry& photos = areas->entry[AREA_PHOTOS];
    if (rc == 0 && photos.count > 0) {
        rects = static_cast<VUMOOCR_AREA*>(GR_MALLOC(sizeof(VUMOOCR_AREA) * photos.count));
        if (!rects) rc = 1;
    }
    if (rc == 0 && photos.count > 0) {
        for (int i = 0; i < photos.count; ++i) {
            const AreaRec& p = photos.areas[i];
            // Doubles the coordinates and pulls the edges slightly inward: a half-size span of 50
            // to 149 covers 100 to 299 on the page and is painted from 101 to 297.
            rects[i] = VUMOOCR_AREA{static_cast<uint16_t>(2 * p.xs + 1), static_cast<uint16_t>(2 * p.ys + 1),
                                    static_cast<uint16_t>(2 * p.xe - 1), static_cast<uint16_t>(2 * p.ye - 1)};
        }
        VUMOOCR_IMAGE desc{};
        desc.outAreas = rects;
        desc.outAreaCount = photos.count;
        DrawBlackOutArea(image, (width + 7) / 8, height, desc);
    }
    GR_FREE(half);
    GR_FREE(labels);
    GR_FREE(bands);
    GR_FREE(candidates);
    GR_FREE(rects);
    // The lists go first, because the record holds the only pointers to them.
    FreeAreaSetLists(areas);
    GR_FREE(areas);
    return rc;
}

} // extern "C"
